// Notification authorisation and foreground notifications (the phone
// platform's user-notification centre), simulated.
//
// Threads: authorisation and settings answers arrive on the centre's own
// serial queue ("platform.usernotifications"), never on the main thread; the
// delegate is called on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/app/app_error.h"
#include "platform/foundation/value.h"

namespace platform {

// Authorisation and presentation options.
inline constexpr unsigned kNotificationOptionBadge = 1;
inline constexpr unsigned kNotificationOptionSound = 2;
inline constexpr unsigned kNotificationOptionAlert = 4;

class UserNotificationCenter;

class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  // A notification arrives while the app is in front; answer the options.
  virtual void userNotificationCenter(
      UserNotificationCenter& center, const Dictionary& willPresentNotification,
      std::function<void(unsigned options)> withCompletionHandler) = 0;
  // The user acted on a notification.
  virtual void userNotificationCenter(UserNotificationCenter& center,
                                      const Dictionary& didReceiveNotificationResponse,
                                      std::function<void()> withCompletionHandler) = 0;
};

// How the simulated system answers the next authorisation requests.
struct NotificationAuthorizationScript {
  enum class Answer { Granted, Refused, Error };
  Answer answer = Answer::Granted;
  AppError error{"UNErrorDomain", 1, "Notifications are not allowed for this application"};
  double delay = 0;  // seconds (scheduler clock)
};

class UserNotificationCenter {
 public:
  using AuthorizationCompletion = std::function<void(bool granted, std::optional<AppError> error)>;

  static UserNotificationCenter& current();

  UserNotificationCenter(const UserNotificationCenter&) = delete;
  UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

  void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
  std::shared_ptr<UserNotificationCenterDelegate> delegate() const;

  // Answers on the centre's queue after the script's delay. A refusal and an
  // error both answer granted = false (the error only with Error).
  void requestAuthorization(unsigned options, AuthorizationCompletion completion);
  // {"authorizationStatus": 0 not determined, 2 authorised, 1 denied}, on
  // the centre's queue.
  void getNotificationSettings(std::function<void(const Dictionary& settings)> completion);

  // --- controls ------------------------------------------------------------
  void setAuthorizationScript(NotificationAuthorizationScript script);
  // The options of every authorisation request so far.
  std::vector<unsigned> requestedOptions() const;
  int settingsRequests() const;
  // Delivers a notification in front (main thread); `presented` receives the
  // delegate's options (not called when there is no delegate).
  void presentNotification(const Dictionary& payload,
                           std::function<void(unsigned options)> presented = {});
  // Delivers a user response (main thread); `done` runs when the delegate
  // calls its completion.
  void deliverResponse(const Dictionary& payload, std::function<void()> done = {});
  void resetForTesting();

 private:
  UserNotificationCenter();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
