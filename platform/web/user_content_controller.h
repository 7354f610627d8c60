// Script-message handlers by name (WKUserContentController). A page posts a
// message under a name; it reaches the handler registered under that name
// and no other. Handlers are held WEAKLY: a handler that has died receives
// nothing, so a screen that owns a web view can register itself without a
// reference cycle (it should still remove its names in its destructor).
// Main thread only; handlers are called on the main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace platform::web {

class WebView;
class UserContentController;

// WKScriptMessage: the handler name and the body (any JSON-like value).
struct ScriptMessage {
  std::string name;
  Value body;
  WebView* webView = nullptr;  // the sender; valid during delivery
};

struct ScriptMessageHandler {
  virtual ~ScriptMessageHandler() = default;
  // userContentController:didReceiveScriptMessage:
  virtual void userContentController(UserContentController& userContentController,
                                     const ScriptMessage& didReceiveScriptMessage) = 0;
};

class UserContentController {
 public:
  // addScriptMessageHandler:name: - false (and nothing changes) when the
  // name is already taken by a live handler, which the platform refuses.
  bool addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                               const std::string& name);
  // removeScriptMessageHandlerForName:
  void removeScriptMessageHandlerForName(const std::string& name);
  void removeAllScriptMessageHandlers();

  // Names with a live handler, sorted.
  std::vector<std::string> handlerNames() const;
  bool hasHandler(const std::string& name) const;

  // Delivers a message to the handler of its name; false when there is none
  // (the message is dropped).
  bool deliver(const ScriptMessage& message);

 private:
  std::map<std::string, std::weak_ptr<ScriptMessageHandler>> handlers_;
};

}  // namespace platform::web
