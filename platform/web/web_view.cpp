/*
 * Drives a web view either through an installed engine, to which most calls are forwarded, or
 * through a simulation of the scriptable pages. A simulated navigation advances in deferred
 * main-queue steps: action decision, provisional start, response decision half-way through
 * loadSeconds, commit, then finish. Each step carries the navigation's id and returns early when
 * pending_ or active_ no longer holds that id. pending_ holds the navigation awaiting its action
 * decision, and active_ the one loading. Commit updates the history lists and current_, while
 * finish or failActive clears active_.
 */
#include "platform/web/web_view.h"

#include <typeinfo>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/main_thread.h"
#include "platform/web/once_handler.h"
#include "platform/web/web_engine.h"
#include "platform/web/web_page_layout.h"

namespace platform::web {
namespace {

// Estimated progress at each stage of a simulated load: begun, committed, and finished or failed.
constexpr double kProgressStarted = 0.1;
constexpr double kProgressCommitted = 0.5;
constexpr double kProgressDone = 1.0;

// Reloads and back-forward moves reuse existing history entries; any other type adds one at
// commit.
bool addsHistoryEntry(NavigationType type) {
  return type != NavigationType::Reload && type != NavigationType::BackForward;
}

WebViewEngineFactory& engineFactory() {
  static WebViewEngineFactory factory;
  return factory;
}

// Whether a program has chosen the engine (the scriptable pages included).
bool& engineChosenFlag() {
  // Set by useEngine even when the factory given is empty, so choosing the scriptable pages
  // explicitly also counts as a choice.
  static bool chosen = false;
  return chosen;
}

}  // namespace

template <class F>
void WebView::later(double seconds, F task) {
  // Tasks hold the view weakly, so a closed view drops its pending steps instead of being kept
  // alive by them.
  auto weak = weakOf(this);
  DispatchQueue::main().after(seconds, [weak, task = std::move(task)]() mutable {
    if (auto self = weak.lock()) task(*self);
  });
}

WebView::WebView(ui::Rect frame, WebViewConfiguration configuration)
    : ui::View(frame), configuration_(std::move(configuration)) {
  UI_ASSERT_MAIN_THREAD();
  // A view built without a controller gets its own, so the engine's postMessage finds one to
  // check.
  if (!configuration_.userContentController) {
    configuration_.userContentController = std::make_shared<UserContentController>();
  }
  setBackgroundColor(ui::Color::whiteColor());
  scrollView_ = ui::ScrollView::make({0, 0, frame.width(), frame.height()});
  scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                   ui::Autoresizing::FlexibleHeight);
  scrollView_->setBackgroundColor(ui::Color::whiteColor());
  scrollView_->setPrivatePart(true);
  addSubview(scrollView_);
  // A tap on a row of the page follows its link or runs its script.
  auto tap = std::make_shared<ui::TapGestureRecognizer>(
      nullptr,
      [this](ui::GestureRecognizer& recognizer) { tapPageAt(recognizer.locationInView(this)); });
  addGestureRecognizer(tap);
  // The factory in force at construction decides this view's engine; a later useEngine leaves
  // existing views as they are.
  if (engineFactory()) engine_ = engineFactory()(*this);
}

WebView::~WebView() = default;

void WebView::useEngine(WebViewEngineFactory factory) {
  UI_ASSERT_MAIN_THREAD();
  engineFactory() = std::move(factory);
  engineChosenFlag() = true;
}

bool WebView::engineChosen() {
  UI_ASSERT_MAIN_THREAD();
  return engineChosenFlag();
}

std::shared_ptr<const WebSnapshot> WebView::snapshot() const {
  return engine_ ? engine_->snapshot() : nullptr;
}

void WebView::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) {
  UI_ASSERT_MAIN_THREAD();
  if (engine_) {
    engine_->evaluateJavaScript(script, std::move(completion));
    return;
  }
  // Without a completion there is nothing to report, so the call does nothing.
  if (!completion) return;
  later(0, [completion = std::move(completion)](WebView&) {
    // The simulated pages evaluate nothing: in a later turn, the completion receives no result and
    // a WKErrorDomain error.
    completion(std::nullopt, WebError{"WKErrorDomain", 4, "The scriptable pages run no scripts"});
  });
}

bool WebView::canGoBack() const {
  return engine_ ? engine_->canGoBack() : !backList_.empty();
}

bool WebView::canGoForward() const {
  return engine_ ? engine_->canGoForward() : !forwardList_.empty();
}

bool WebView::isLoading() const {
  return engine_ ? engine_->isLoading() : active_.has_value();
}

void WebView::setOpaque(bool opaque) {
  opaque_ = opaque;
  if (engine_) engine_->viewChanged();
}

void WebView::didChangeSize(ui::Size /*oldSize*/) {
  if (engine_) engine_->viewChanged();
}

ui::Ref<WebView> WebView::make(ui::Rect frame, WebViewConfiguration configuration) {
  return std::make_shared<WebView>(frame, std::move(configuration));
}

std::string WebView::className() const {
  // Subclasses keep their own class name; only a plain WebView reports the platform class.
  if (typeid(*this) == typeid(WebView)) return "WKWebView";
  return ui::View::className();
}

// --- navigation --------------------------------------------------------------

Navigation WebView::loadRequest(const URLRequest& request) {
  if (engine_) return engine_->load(request);
  return begin(request.url, NavigationType::Other, 0);
}

std::optional<Navigation> WebView::reload() {
  if (engine_) return engine_->reload();
  if (!current_) return std::nullopt;
  return begin(current_->url, NavigationType::Reload, 0);
}

std::optional<Navigation> WebView::goBack() {
  if (engine_) return engine_->goBack();
  if (backList_.empty()) return std::nullopt;
  // The back list's last element is the entry just before the current one; step -1 tells commit to
  // move back rather than add an entry.
  return begin(backList_.back().url, NavigationType::BackForward, -1);
}

std::optional<Navigation> WebView::goForward() {
  if (engine_) return engine_->goForward();
  if (forwardList_.empty()) return std::nullopt;
  // forwardList_ keeps the nearest entry at its back, mirroring the back list; step +1 moves
  // forward at commit.
  return begin(forwardList_.back().url, NavigationType::BackForward, +1);
}

Navigation WebView::navigate(const std::string& url, NavigationType type) {
  if (engine_) {
    URLRequest request;
    request.url = url;
    return engine_->load(request);
  }
  return begin(url, type, 0);
}

void WebView::stopLoading() {
  UI_ASSERT_MAIN_THREAD();
  if (engine_) {
    engine_->stopLoading();
    return;
  }
  // A navigation still awaiting its decision is simply forgotten; its handler later finds no
  // matching pending_ and does nothing.
  pending_.reset();
  if (!active_) return;
  // Stopping before the commit reports a cancelled provisional load; after the commit the load
  // just ends, with no didFinish and no failure.
  if (active_->stage == Stage::Provisional) {
    failActive(WebError::withURLErrorCode(kURLErrorCancelled));
  } else {
    active_.reset();
  }
}

std::vector<std::string> WebView::backList() const {
  if (engine_) return engine_->backList();
  std::vector<std::string> urls;
  for (const auto& item : backList_) urls.push_back(item.url);
  return urls;
}

std::vector<std::string> WebView::forwardList() const {
  if (engine_) return engine_->forwardList();
  std::vector<std::string> urls;
  // Read in reverse, so the nearest forward entry is listed first.
  for (auto it = forwardList_.rbegin(); it != forwardList_.rend(); ++it) urls.push_back(it->url);
  return urls;
}

Navigation WebView::begin(const std::string& url, NavigationType type, int historyStep) {
  UI_ASSERT_MAIN_THREAD();
  Pending pending;
  // Ids start at 1 and grow with each navigation, so a stale step's id never equals a newer
  // navigation's.
  pending.navigation = {++nextId_, url, type};
  pending.action.request.url = url;
  pending.action.navigationType = type;
  pending.historyStep = historyStep;
  // Replaces any earlier pending navigation, whose askPolicy or decision then sees a different id
  // and is ignored.
  pending_ = pending;
  const std::uint64_t id = pending.navigation.identifier;
  // The decision is asked in a later turn, so the caller has the returned Navigation before any
  // delegate call about it.
  later(0, [id](WebView& self) { self.askPolicy(id); });
  return pending.navigation;
}

void WebView::askPolicy(std::uint64_t id) {
  if (!pending_ || pending_->navigation.identifier != id) return;
  auto weak = weakOf(this);
  auto handler = onceHandler<NavigationActionPolicy>(
      "WebView: the navigation policy decision handler", [weak, id](NavigationActionPolicy policy) {
        if (auto self = weak.lock()) self->decided(id, policy);
      });
  if (auto d = delegate()) {
    const NavigationAction action = pending_->action;
    d->webView(*this, action, std::move(handler));
  } else {
    // With no delegate the navigation is allowed straight away, still through the once-handler.
    handler(NavigationActionPolicy::Allow);
  }
}

void WebView::decided(std::uint64_t id, NavigationActionPolicy policy) {
  UI_ASSERT_MAIN_THREAD();
  if (!pending_ || pending_->navigation.identifier != id) return;  // superseded
  // pending_ is cleared before the delegate hears of the start, so a navigation the delegate
  // begins there is not wiped out afterwards.
  Pending pending = std::move(*pending_);
  pending_.reset();
  if (policy == NavigationActionPolicy::Cancel) return;
  // A newly allowed navigation cancels one still provisional, with a -999 failure; a committed
  // load is replaced without any callback.
  if (active_ && active_->stage == Stage::Provisional) {
    failActive(WebError::withURLErrorCode(kURLErrorCancelled));
  }
  Active active;
  active.navigation = pending.navigation;
  active.historyStep = pending.historyStep;
  active.page = WebEngine::shared().pageFor(pending.navigation.url);
  // Half the load time passes before the response and half after the commit. For example,
  // loadSeconds 0.3 asks for the response at 0.15 s and finishes 0.15 s after the commit. Negative
  // values count as zero.
  const double half = std::max(0.0, active.page.loadSeconds) / 2;
  active_ = std::move(active);
  setProgress(kProgressStarted);
  if (auto d = delegate()) d->didStartProvisionalNavigation(*this, pending.navigation);
  later(half, [id](WebView& self) { self.askResponsePolicy(id); });
}

// The page's response has arrived (half-way): a page that fails before its
// commit has none; the delegate decides on the others.
void WebView::askResponsePolicy(std::uint64_t id) {
  if (!active_ || active_->navigation.identifier != id || active_->stage != Stage::Provisional) {
    return;
  }
  // A page that fails before its commit never shows the delegate a response.
  if (active_->page.failure && active_->page.failsBeforeCommit) {
    failActive(*active_->page.failure);
    return;
  }
  auto weak = weakOf(this);
  auto handler = onceHandler<NavigationResponsePolicy>(
      "WebView: the navigation response policy decision handler",
      [weak, id](NavigationResponsePolicy policy) {
        if (auto self = weak.lock()) self->responded(id, policy);
      });
  auto d = delegate();
  if (!d) {
    handler(NavigationResponsePolicy::Allow);
    return;
  }
  NavigationResponse response;
  response.url = active_->navigation.url;
  response.statusCode = active_->page.statusCode;
  d->decidePolicyForNavigationResponse(*this, response, std::move(handler));
}

void WebView::responded(std::uint64_t id, NavigationResponsePolicy policy) {
  UI_ASSERT_MAIN_THREAD();
  if (!active_ || active_->navigation.identifier != id || active_->stage != Stage::Provisional) {
    return;  // superseded or stopped meanwhile
  }
  if (policy == NavigationResponsePolicy::Cancel) {
    // A refused response fails the load as WebKit error 102 carrying the status, not as a cancel.
    failActive(WebError::responseRefused(active_->page.statusCode));
    return;
  }
  commit(id);
}

void WebView::commit(std::uint64_t id) {
  if (!active_ || active_->navigation.identifier != id || active_->stage != Stage::Provisional) {
    return;
  }
  active_->stage = Stage::Committed;
  const Navigation navigation = active_->navigation;
  // History: a new entry, a step back or forward, or (reload) none.
  if (active_->historyStep < 0 && !backList_.empty()) {
    if (current_) forwardList_.push_back(*current_);
    current_ = backList_.back();
    backList_.pop_back();
  } else if (active_->historyStep > 0 && !forwardList_.empty()) {
    if (current_) backList_.push_back(*current_);
    current_ = forwardList_.back();
    forwardList_.pop_back();
  } else if (addsHistoryEntry(navigation.type) || !current_) {
    if (current_) backList_.push_back(*current_);
    // Adding an entry discards everything ahead of the current one.
    forwardList_.clear();
    current_ = HistoryItem{navigation.url, {}};
  }
  url_ = navigation.url;
  page_ = active_->page;
  hasPage_ = true;
  const double rest = std::max(0.0, active_->page.loadSeconds) / 2;
  // The delegate hears the commit before the title and progress change, so inside didCommit the
  // view still reports the previous title.
  if (auto d = delegate()) d->didCommitNavigation(*this, navigation);
  setTitle(page_.title);
  if (current_) current_->title = page_.title;
  setProgress(kProgressCommitted);
  later(rest, [id](WebView& self) { self.finish(id); });
}

void WebView::finish(std::uint64_t id) {
  if (!active_ || active_->navigation.identifier != id || active_->stage != Stage::Committed) {
    return;
  }
  if (active_->page.failure) {
    failActive(*active_->page.failure);
    return;
  }
  const Navigation navigation = active_->navigation;
  // Copied before active_ is reset, since the page lives inside active_.
  const std::vector<PageScript> scripts = active_->page.onLoad;
  // The load ends before didFinish, so isLoading is false inside the callback and a navigation
  // started there is not cut short.
  active_.reset();
  setProgress(kProgressDone);
  if (auto d = delegate()) d->didFinishNavigation(*this, navigation);
  // Onload scripts run after didFinish, in order; each one defers its effect to a later turn
  // through the engine.
  for (const PageScript& script : scripts) WebEngine::shared().runScript(*this, script);
}

bool WebView::failLoad(const WebError& error) {
  UI_ASSERT_MAIN_THREAD();
  if (!active_) return false;
  failActive(error);
  return true;
}

void WebView::failActive(const WebError& failure) {
  const WebError error = failure;  // `failure` may belong to the load ended here
  const Navigation navigation = active_->navigation;
  const bool provisional = active_->stage == Stage::Provisional;
  // Cleared before the delegate call, so isLoading is false inside it and a load the delegate
  // starts there survives.
  active_.reset();
  setProgress(kProgressDone);
  auto d = delegate();
  if (!d) return;
  if (provisional) {
    d->didFailProvisionalNavigation(*this, navigation, error);
  } else {
    d->didFailNavigation(*this, navigation, error);
  }
}

bool WebView::tapPageAt(ui::Point point) {
  UI_ASSERT_MAIN_THREAD();
  if (!hasPage_) return false;
  // Rebuilt from the current bounds and page, so taps land on what the renderer draws at this
  // size.
  const WebPageLayout layout = WebPageLayout::make(bounds().size, page_);
  const auto row = layout.rowAt(point);
  if (!row) return false;
  // A link row starts a link-activated navigation; a button row runs its script through the shared
  // engine.
  if (row->kind == WebPageLayout::Row::Kind::Link) {
    navigate(page_.links[row->index].url, NavigationType::LinkActivated);
  } else {
    WebEngine::shared().runScript(*this, page_.buttons[row->index].script);
  }
  return true;
}

bool WebView::tap(ui::Point point) {
  UI_ASSERT_MAIN_THREAD();
  return engine_ ? engine_->tap(point) : tapPageAt(point);
}

bool WebView::typeText(const std::string& text) {
  UI_ASSERT_MAIN_THREAD();
  // Typing and key presses need an engine; without one they return false.
  return engine_ && engine_->typeText(text);
}

bool WebView::pressKey(WebKey key) {
  UI_ASSERT_MAIN_THREAD();
  return engine_ && engine_->pressKey(key);
}

// --- observation -------------------------------------------------------------

ui::Connection WebView::observeTitle(std::function<void(const std::string&)> observer) {
  return titleSignal_.connect(std::move(observer));
}

ui::Connection WebView::observeEstimatedProgress(std::function<void(double)> observer) {
  return progressSignal_.connect(std::move(observer));
}

void WebView::setTitle(const std::string& title) {
  // Equal values are not re-emitted, so observers hear only changes; a failure after progress
  // already reached 1.0 notifies nobody.
  if (title == title_) return;
  title_ = title;
  titleSignal_.emit(title_);
}

void WebView::setProgress(double progress) {
  if (progress == progress_) return;
  progress_ = progress;
  progressSignal_.emit(progress_);
}

}  // namespace platform::web
