// The values a web view's navigation delegate sees: the action it decides
// on, the response it decides on, the navigation it then follows, and the
// error a failed load gives.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/url_session.h"

namespace platform::web {

// WKNavigationType.
enum class NavigationType {
  LinkActivated = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = -1,
};

// WKNavigationActionPolicy.
enum class NavigationActionPolicy { Cancel = 0, Allow = 1 };

// What the page (or the app) asks to load. `request.url` is the address
// (request.URL.absoluteString).
struct NavigationAction {
  URLRequest request;
  NavigationType navigationType = NavigationType::Other;
  bool targetsMainFrame = true;
};

// WKNavigationResponsePolicy.
enum class NavigationResponsePolicy { Cancel = 0, Allow = 1 };

// A page's response, arrived and not yet shown (WKNavigationResponse).
struct NavigationResponse {
  std::string url;           // response.URL.absoluteString
  int statusCode = 0;        // the HTTP status; 0 for an address that is not HTTP
  bool forMainFrame = true;  // the main frame's page, not an embedded frame's
};

// One navigation, from the policy decision to its end.
struct Navigation {
  std::uint64_t identifier = 0;
  std::string url;
  NavigationType type = NavigationType::Other;
};

// NSError as the web view reports it.
struct WebError {
  std::string domain = "NSURLErrorDomain";
  long code = kURLErrorUnknown;
  std::string localizedDescription;

  // An error of the URL domain with the platform's English description.
  static WebError withURLErrorCode(long code) {
    const URLError e = URLError::withCode(code);
    return {"NSURLErrorDomain", e.code, e.localizedDescription};
  }

  // The load a navigation delegate stopped by refusing its response: a
  // failure of its own with the response's status, not a cancel (-999).
  static WebError responseRefused(int statusCode) {
    std::string reason = "Frame load interrupted: the response was refused";
    if (statusCode > 0) reason += " (HTTP status " + std::to_string(statusCode) + ")";
    return {"WebKitErrorDomain", kFrameLoadInterruptedByPolicyChange, reason};
  }
  // WebKitErrorFrameLoadInterruptedByPolicyChange.
  static constexpr long kFrameLoadInterruptedByPolicyChange = 102;
};

}  // namespace platform::web
