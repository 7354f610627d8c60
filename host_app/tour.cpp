/*
 * Plays a list of TourSteps against the simulator. For each step it may skip, then runs the step's
 * action, then pumps the simulator and main scheduler until the step's done or failed check
 * decides, or its limit passes. A passed step waits for animations to settle, saves a numbered
 * screenshot and runs its close hook. The first failure saves a screenshot and a window dump and
 * ends the tour. An optional overall time limit caps each step's wait through boundedLimit.
 */
#include "host_app/tour.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/render/renderer.h"
#include "platform/ui/simulator/simulator.h"

namespace demo {

namespace {

// Animations (fades, pushes) end within this time after a step is seen.
constexpr double kSettleBeforeShot = 0.6;
// Each scheduler pump is bounded by this slice, after which the loop runs the simulator again and
// rechecks its deadline.
constexpr auto kSlice = std::chrono::milliseconds(30);

void say(std::size_t number, const std::string& name, const std::string& outcome) {
  platform::logf("tour: %02zu %s: %s", number, name.c_str(), outcome.c_str());
}

}  // namespace

Tour::Tour(platform::ui::Simulator& simulator, std::filesystem::path shotDirectory)
    : simulator_(simulator), shotDirectory_(std::move(shotDirectory)) {}

void Tour::setTimeLimit(double seconds) {
  timeLimit_ = seconds;
  // The deadline is fixed when the limit is set, so time that passes before play() counts against
  // it.
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(seconds));
}

double Tour::boundedLimit(double seconds) const {
  if (!deadline_) return seconds;
  const double left =
      std::chrono::duration<double>(*deadline_ - std::chrono::steady_clock::now()).count();
  // The wait is clamped to what remains. A 10 s step with 4 s left waits 4 s; once the deadline
  // has passed it waits 0 s, which still checks the condition once.
  return std::max(0.0, std::min(seconds, left));
}

bool Tour::waitUntil(const std::function<bool()>& condition, double seconds) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(seconds));
  auto& scheduler = platform::Scheduler::shared();
  while (true) {
    // The simulator's pending work is run before each check so the condition sees its latest
    // state. The condition is tested before the deadline, so it is checked at least once even with
    // a zero wait.
    simulator_.runUntilIdle();
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    scheduler.pumpUntil(condition, kSlice);
  }
}

void Tour::pause(double seconds) {
  // A condition that never holds turns the wait into a pause that keeps running the simulator and
  // the scheduler.
  waitUntil([] { return false; }, seconds);
}

std::optional<std::filesystem::path> Tour::shoot(std::size_t number, const std::string& name) {
  // With no directory, or with an empty shot name, no picture is taken, so steps with an empty
  // shot field produce none.
  if (shotDirectory_.empty() || name.empty()) return std::nullopt;
  char prefix[8];
  // The step number is zero-padded to two digits: step 7 with the shot "login" is saved as
  // "07-login.png".
  std::snprintf(prefix, sizeof prefix, "%02zu-", number);
  const std::filesystem::path path = shotDirectory_ / (prefix + name + ".png");
  const platform::render::Renderer renderer;
  if (!renderer.writeScreenPNG(path)) {
    platform::logLine("tour: could not write " + path.string());
    return std::nullopt;
  }
  return path;
}

// The failure, with a PNG of the screen and the dump of its windows beside
// the other pictures.
void Tour::fail(TourResult& result, std::size_t number, const std::string& name,
                const std::string& why) {
  result.failure = name + ": " + why;
  say(number, name, "FAILED: " + why);
  if (auto shot = shoot(number, "FAILED")) {
    result.shots.push_back(*shot);
    // The window dump sits beside the picture with the same stem, for example "05-FAILED.txt".
    std::ofstream dump(std::filesystem::path(*shot).replace_extension(".txt"));
    dump << simulator_.dumpTree();
  }
}

// The pictures of an earlier tour ("NN-name.png" and a failure's dump)
// would mix with this one's.
void Tour::removeEarlierShots() const {
  std::error_code error;
  // Errors go into error and are not reported, so a missing or unreadable directory simply removes
  // nothing.
  for (const auto& entry : std::filesystem::directory_iterator(shotDirectory_, error)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    // Only names of the form two digits and a dash, the pattern shoot() writes, are removed:
    // "03-menu.png" goes, while "notes.png" stays.
    const bool numbered = name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                          std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-';
    if (numbered && (extension == ".png" || extension == ".txt")) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

TourResult Tour::play(const std::vector<TourStep>& steps) {
  TourResult result;
  if (!shotDirectory_.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(shotDirectory_, ignored);
    removeEarlierShots();
  }
  std::size_t number = 0;
  for (const TourStep& step : steps) {
    ++number;
    // A skip check that returns nothing lets the step run. A returned reason counts the step as
    // skipped and moves on with no action, wait or shot.
    if (step.skip) {
      if (const auto why = step.skip()) {
        ++result.skipped;
        say(number, step.name, "skipped: " + *why);
        continue;
      }
    }
    if (step.act) {
      // A problem returned by the action fails the tour at once, before any waiting.
      if (const auto problem = step.act()) {
        fail(result, number, step.name, *problem);
        return result;
      }
    }
    std::optional<std::string> failure;
    const auto ended = [&] {
      if (step.failed) failure = step.failed();
      // failed is checked before done on every poll. A step with no done check ends at the first
      // poll, unless failed reports something.
      return failure.has_value() || !step.done || step.done();
    };
    // The step's own limit, or what is left of the tour's (which then names it).
    const double limit = boundedLimit(step.timeLimit);
    if (!waitUntil(ended, limit)) {
      // When the tour's remaining time is what cut the wait short, the message names the tour's
      // whole limit, not the smaller wait. A 10 s step with 3 s left fails with the tour's limit
      // in its message.
      const double named = limit < step.timeLimit && timeLimit_ ? *timeLimit_ : limit;
      failure = platform::stringf("not seen within %.3g s", named);
    }
    if (failure) {
      fail(result, number, step.name, *failure);
      return result;
    }
    // The settle pause comes before the picture so animations have finished. close runs only after
    // the shot, so the screen pictured is the one the step reached.
    pause(kSettleBeforeShot);
    if (auto shot = shoot(number, step.shot)) result.shots.push_back(*shot);
    ++result.played;
    say(number, step.name, "ok");
    if (step.close) step.close();
  }
  return result;
}

}  // namespace demo
