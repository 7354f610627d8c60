// The tracking-authorisation prompt (App Tracking Transparency), simulated.
//
// Threads: every answer arrives on the manager's own serial queue
// ("platform.tracking"), never on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

enum class TrackingAuthorizationStatus {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  Authorized = 3,
};

struct TrackingAnswer {
  TrackingAuthorizationStatus status = TrackingAuthorizationStatus::Authorized;
  double delay = 0;  // seconds (scheduler clock) until the answer
};

class TrackingManager {
 public:
  using Completion = std::function<void(TrackingAuthorizationStatus status)>;

  static TrackingManager& shared();

  TrackingManager(const TrackingManager&) = delete;
  TrackingManager& operator=(const TrackingManager&) = delete;

  // Asks the question. In order of precedence:
  //  - "answer 0 when not active" is on and the app is not active: 0 at once;
  //  - a scripted answer is left: the next one, after its delay;
  //  - the status is already settled (1, 2 or 3): that status at once;
  //  - otherwise the default answer, after its delay.
  // A non-zero answer becomes the current status.
  void requestTrackingAuthorization(Completion completion);
  TrackingAuthorizationStatus trackingAuthorizationStatus() const;

  // --- controls ------------------------------------------------------------
  // Answers used one per request, in order (e.g. ten 0s then a 3).
  void setAnswers(std::vector<TrackingAnswer> answers);
  // Used when no scripted answer is left and the status is not settled
  // (default: authorised at once).
  void setDefaultAnswer(TrackingAnswer answer);
  void setStatus(TrackingAuthorizationStatus status);
  // The phone platform answers 0 at once to a request made while the app is
  // not active (default off).
  void setAnswerZeroWhenNotActive(bool on);
  // A shown prompt makes the app resign active, and become active again after
  // the answer (default off).
  void setPromptResignsActive(bool on);
  int requests() const;
  std::size_t scriptedAnswersLeft() const;
  void resetForTesting();

 private:
  TrackingManager();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
