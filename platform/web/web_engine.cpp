/*
 * Holds the process-wide table of scripted pages and acts as a page would on a given web view. The
 * page table is guarded by a mutex, so pages can be defined from any thread. Page actions defer
 * their effect through onPage to a later main-queue turn, and that turn is skipped when the view
 * has gone. Panels wrap the app's answer in a once-handler, so a delegate that answers twice or
 * never is logged, and they answer by themselves when no UI delegate is set.
 */
#include "platform/web/web_engine.h"

#include <memory>

#include "platform/foundation/dispatch.h"
#include "platform/ui/views/main_thread.h"
#include "platform/web/once_handler.h"
#include "platform/web/web_view.h"

namespace platform::web {
namespace {

// Runs `task` with the web view in a later main-loop turn, if it still lives.
template <class F>
void onPage(WebView& webView, F task) {
  // The weak reference means a queued task never keeps a closed web view alive.
  auto weak = ui::weakOf(&webView);
  DispatchQueue::main().async([weak, task = std::move(task)]() mutable {
    if (auto view = weak.lock()) task(*view);
  });
}

}  // namespace

WebEngine& WebEngine::shared() {
  static WebEngine engine;
  return engine;
}

void WebEngine::definePage(std::string address, WebPage page) {
  std::lock_guard lock(mutex_);
  // The linear search keeps one entry per address: redefining replaces the page in place instead
  // of adding a duplicate that the prefix match could pick.
  for (auto& [known, existing] : pages_) {
    if (known == address) {
      existing = std::move(page);
      return;
    }
  }
  pages_.emplace_back(std::move(address), std::move(page));
}

void WebEngine::setDefaultPage(WebPage page) {
  std::lock_guard lock(mutex_);
  defaultPage_ = std::move(page);
}

void WebEngine::reset() {
  std::lock_guard lock(mutex_);
  pages_.clear();
  defaultPage_ = WebPage{};
}

WebPage WebEngine::pageFor(const std::string& url) const {
  std::lock_guard lock(mutex_);
  const WebPage* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [address, page] : pages_) {
    if (url.compare(0, address.size(), address) == 0 && (!best || address.size() > bestLength)) {
      best = &page;
      bestLength = address.size();
    }
  }
  // The page is returned by value, so a later definition cannot change it under the caller once
  // the lock is released.
  return best ? *best : defaultPage_;
}

Navigation WebEngine::clickLink(WebView& webView, const std::string& url) {
  return webView.navigate(url, NavigationType::LinkActivated);
}

bool WebEngine::postMessage(WebView& webView, const std::string& name, Value body) {
  UI_ASSERT_MAIN_THREAD();
  auto controller = webView.configuration().userContentController;
  // The check happens now, before the deferral. A handler removed in the meantime makes deliver
  // find no entry and drop the message.
  if (!controller || !controller->hasHandler(name)) return false;
  onPage(webView, [controller, name, body = std::move(body)](WebView& view) {
    controller->deliver(ScriptMessage{name, body, &view});
  });
  return true;
}

void WebEngine::runAlertPanel(WebView& webView, std::string message,
                              std::function<void()> answered) {
  onPage(webView, [message = std::move(message), answered = std::move(answered)](WebView& view) {
    // The once-handler is built inside the deferred task, so its never-called log tracks the copy
    // the delegate holds.
    auto done = onceHandler<>("WebView: the alert panel completion handler", [answered] {
      if (answered) answered();
    });
    if (auto d = view.uiDelegate().lock()) {
      d->runJavaScriptAlertPanelWithMessage(view, message, std::move(done));
    } else {
      // Without a UI delegate the alert counts as dismissed at once, and `answered` still hears
      // exactly one answer.
      done();
    }
  });
}

void WebEngine::runConfirmPanel(WebView& webView, std::string message,
                                std::function<void(bool)> answered) {
  onPage(webView, [message = std::move(message), answered = std::move(answered)](WebView& view) {
    auto done =
        onceHandler<bool>("WebView: the confirm panel completion handler", [answered](bool result) {
          if (answered) answered(result);
        });
    if (auto d = view.uiDelegate().lock()) {
      d->runJavaScriptConfirmPanelWithMessage(view, message, std::move(done));
    } else {
      // Without a delegate the confirm counts as declined.
      done(false);
    }
  });
}

void WebEngine::runTextInputPanel(WebView& webView, std::string prompt, std::string defaultText,
                                  std::function<void(std::optional<std::string>)> answered) {
  onPage(webView, [prompt = std::move(prompt), defaultText = std::move(defaultText),
                   answered = std::move(answered)](WebView& view) {
    auto done =
        onceHandler<std::optional<std::string>>("WebView: the text input panel completion handler",
                                                [answered](std::optional<std::string> text) {
                                                  if (answered) answered(std::move(text));
                                                });
    if (auto d = view.uiDelegate().lock()) {
      d->runJavaScriptTextInputPanelWithPrompt(view, prompt, defaultText, std::move(done));
    } else {
      // Without a delegate the prompt counts as cancelled, with no text.
      done(std::nullopt);
    }
  });
}

void WebEngine::runScript(WebView& webView, const PageScript& script) {
  switch (script.kind) {
    case PageScript::Kind::PostMessage:
      // runScript passes no `answered` callback, so panel answers reach only the delegate.
      postMessage(webView, script.name, script.body);
      break;
    case PageScript::Kind::Alert:
      runAlertPanel(webView, script.text);
      break;
    case PageScript::Kind::Confirm:
      runConfirmPanel(webView, script.text);
      break;
    case PageScript::Kind::Prompt:
      runTextInputPanel(webView, script.text, script.defaultText);
      break;
  }
}

bool WebEngine::failLoad(WebView& webView, const WebError& error) {
  return webView.failLoad(error);
}

}  // namespace platform::web
