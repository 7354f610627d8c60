/*
 * Keeps a map from names to weak handler references and routes each script message to the handler
 * under its name. A delivery that finds the handler dead erases that entry. Registration, removal
 * by name and delivery assert the main thread.
 */
#include "platform/web/user_content_controller.h"

#include "platform/foundation/log.h"
#include "platform/ui/views/main_thread.h"

namespace platform::web {

bool UserContentController::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                                                    const std::string& name) {
  UI_ASSERT_MAIN_THREAD();
  auto it = handlers_.find(name);
  // A name held by an expired handler counts as free: the new handler replaces it, so a screen
  // that died without removing its name does not block the next one.
  if (it != handlers_.end() && !it->second.expired()) {
    logLine("UserContentController: a script message handler named \"" + name +
            "\" is already registered");
    return false;
  }
  handlers_[name] = std::move(handler);
  return true;
}

void UserContentController::removeScriptMessageHandlerForName(const std::string& name) {
  UI_ASSERT_MAIN_THREAD();
  handlers_.erase(name);
}

void UserContentController::removeAllScriptMessageHandlers() {
  handlers_.clear();
}

std::vector<std::string> UserContentController::handlerNames() const {
  std::vector<std::string> names;
  // std::map iterates in key order, so the names come out sorted; expired entries stay in the map
  // but are skipped here.
  for (const auto& [name, handler] : handlers_) {
    if (!handler.expired()) names.push_back(name);
  }
  return names;
}

bool UserContentController::hasHandler(const std::string& name) const {
  auto it = handlers_.find(name);
  return it != handlers_.end() && !it->second.expired();
}

bool UserContentController::deliver(const ScriptMessage& message) {
  UI_ASSERT_MAIN_THREAD();
  auto it = handlers_.find(message.name);
  if (it == handlers_.end()) return false;
  // The locked pointer keeps the handler alive through the call, even if it removes its own name
  // meanwhile.
  auto handler = it->second.lock();
  if (!handler) {
    handlers_.erase(it);
    return false;
  }
  handler->userContentController(*this, message);
  return true;
}

}  // namespace platform::web
