// The demo's tour of the host test app: every button of the test screen and
// the flows behind them, as a player plays them, judged by what the SDK and
// the service show (log lines the host and the SDK write, the screen in
// front, the service's record of requests):
//   init; a button that needs a player before login; the quick start (a
//   guest: login, role report, the "login" task event); a purchase and the
//   guest tip after it; the online-time report; product look-up, restore,
//   sharing; the notice and the task centre pages; the floating button; the
//   binding and advertising test screens; the guest user centre, binding a
//   fresh e-mail address with a verification code, the registered user
//   centre; Switch Account (the logout lines) and an e-mail login; Logout;
//   the quick start's automatic login; account deletion, last.
// The steps that need a verification code are skipped, each with a line,
// when none can be had; without the binding, Switch Account comes from the
// guest centre, the guest logs in again from the login screen, and the
// deletion steps are skipped (a guest has no deletion screen).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_app/report_watch.h"
#include "host_app/tour.h"
#include "host_app/tour_hands.h"
#include "platform/foundation/log.h"

namespace demo {

struct TourService {
  // The verification code last sent to `email`, once sent; nothing when not
  // (yet) known.
  std::function<std::optional<std::string>(const std::string& email)> codeFor;
  // Why no code can be had (the steps that need one are skipped); nothing:
  // codes can be read.
  std::optional<std::string> noCodes;
  // The role and online-time reports.
  ReportWatch* reports = nullptr;
};

class DemoTour {
 public:
  DemoTour(TourHands& hands, TourService service, std::string email, std::string password);

  std::vector<TourStep> steps();

 private:
  // Every step's action starts with an empty log: `heard` looks at what
  // was logged since.
  using Action = std::function<std::optional<std::string>()>;
  Action acting(Action action);
  std::function<bool()> heard(const std::string& fragment);
  std::function<bool()> inFront(const std::string& screen);
  Action tap(const std::string& title);
  std::function<void()> closeWith(const std::string& outletOrTitle);
  std::optional<std::string> skipWithoutCode() const;
  std::optional<std::string> skipForGuests() const;
  bool bound() const { return bound_; }

  std::vector<TourStep> hostSteps();
  std::vector<TourStep> pageSteps();
  std::vector<TourStep> centreSteps();
  std::vector<TourStep> closingSteps();

  TourHands& hands_;
  TourService service_;
  std::string email_;
  std::string password_;
  platform::LogCapture log_;
  bool bound_ = false;
};

}  // namespace demo
