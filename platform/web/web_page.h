// The pages the scriptable web engine serves: no HTML, only what the
// screens and a person need to see and do - a title, links, buttons that run
// a script, scripts that run once the page has loaded, and how loading goes
// (its duration, its response's status, or a failure before or after the
// page commits).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/web/navigation.h"

namespace platform::web {

// What a page script does: post a message to a named handler, or open one
// of the three script panels.
struct PageScript {
  enum class Kind { PostMessage, Alert, Confirm, Prompt };
  Kind kind = Kind::PostMessage;
  std::string name;         // PostMessage: the handler name
  Value body;               // PostMessage: the body
  std::string text;         // panels: the message or prompt
  std::string defaultText;  // Prompt: the text the field starts with

  static PageScript postMessage(std::string name, Value body = {}) {
    PageScript s;
    s.name = std::move(name);
    s.body = std::move(body);
    return s;
  }
  static PageScript alert(std::string message) { return panel(Kind::Alert, std::move(message)); }
  static PageScript confirm(std::string message) {
    return panel(Kind::Confirm, std::move(message));
  }
  static PageScript prompt(std::string prompt, std::string defaultText = {}) {
    PageScript s = panel(Kind::Prompt, std::move(prompt));
    s.defaultText = std::move(defaultText);
    return s;
  }

 private:
  static PageScript panel(Kind kind, std::string text) {
    PageScript s;
    s.kind = kind;
    s.text = std::move(text);
    return s;
  }
};

struct WebLink {
  std::string title;  // the row's text ("" shows the address)
  std::string url;
};

// A button row of the page that runs a script when tapped.
struct WebButton {
  std::string title;
  PageScript script;
};

struct WebPage {
  std::string title;
  std::vector<WebLink> links;
  std::vector<WebButton> buttons;
  // Run in order right after the load finishes.
  std::vector<PageScript> onLoad;
  // From the start of the provisional navigation to the end of the load;
  // the page commits half-way.
  double loadSeconds = 0.3;
  // A load that fails: before the commit (provisional) or after it.
  std::optional<WebError> failure;
  bool failsBeforeCommit = true;
  // The HTTP status of the page's response, which the navigation delegate
  // sees before the page commits (a page that fails before its commit has
  // no response).
  int statusCode = 200;
};

}  // namespace platform::web
