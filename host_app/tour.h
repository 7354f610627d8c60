// The demo's tour runner: plays a list of steps on the real clock, one after
// the other. A step may be skipped (it says why), does what a player would
// (taps, typing), then waits until what shows that it happened is seen, at
// most its time limit; a PNG of the screen is written when it has a name,
// then the step's closing action runs (closing the screen it opened). The
// tour stops at the first step that fails.
//
// Every step logs one line: "tour: <n> <name>: ok", "... skipped: <why>" or
// "... FAILED: <why>". Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class Simulator;
}

namespace demo {

struct TourStep {
  std::string name{};
  // Why the step cannot be played here; nothing: play it.
  std::function<std::optional<std::string>()> skip{};
  // What the player does; what could not be done, or nothing.
  std::function<std::optional<std::string>()> act{};
  // What shows the step happened.
  std::function<bool()> done{};
  // What shows it cannot happen any more, while waiting; may be empty.
  std::function<std::optional<std::string>()> failed{};
  double timeLimit = 20;
  // The PNG's name ("guest-centre" -> "07-guest-centre.png"); empty: none.
  std::string shot{};
  // Run after the PNG (closing what the step opened); may be empty.
  std::function<void()> close{};
};

struct TourResult {
  std::size_t played = 0;
  std::size_t skipped = 0;
  std::optional<std::string> failure;  // "<step>: <why>"
  std::vector<std::filesystem::path> shots;
};

class Tour {
 public:
  // PNGs go to `shotDirectory` (made when missing; an earlier tour's pictures
  // there are removed); empty: none are written.
  Tour(platform::ui::Simulator& simulator, std::filesystem::path shotDirectory);

  // No step waits beyond `seconds` from now (default: no bound but the
  // steps' own).
  void setTimeLimit(double seconds);

  TourResult play(const std::vector<TourStep>& steps);

  // Runs the app (main queue, layout, the web engine) until `condition`
  // holds or `seconds` of real time pass.
  bool waitUntil(const std::function<bool()>& condition, double seconds);
  // Runs the app for `seconds` (animations end, pages settle).
  void pause(double seconds);

 private:
  void removeEarlierShots() const;
  // `seconds`, or less when the tour's time limit comes first.
  double boundedLimit(double seconds) const;
  std::optional<std::filesystem::path> shoot(std::size_t number, const std::string& name);
  void fail(TourResult& result, std::size_t number, const std::string& name,
            const std::string& why);

  platform::ui::Simulator& simulator_;
  std::filesystem::path shotDirectory_;
  std::optional<double> timeLimit_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace demo
