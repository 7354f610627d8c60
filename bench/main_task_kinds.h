// The demo's main-queue figures by kind of task over several runs, as
// `demo --stats` prints them ("  kind", "  loop" and "  start" lines; see
// printKinds() in host_app/demo_main.cpp), judged against the main thread's
// goals:
//  - play (after the game heard the init success): for every kind, the most
//    CPU one of its tasks used in a run (its own: the game's callbacks and
//    the web engine's calls it made left out, printed beside) has a median
//    over the runs of at most 2 ms, and no run above 4 ms;
//  - launch: no task above 4 ms in any run; the web engine's one-time start
//    calls are printed apart, as are the web engine's (GLib's) loop
//    stretches, which are not budgeted.
// Every figure carries the load average of the runs it comes from; a set
// run above load 2 is marked.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

class MainTaskKinds {
 public:
  static constexpr double kMedianGoalMs = 2.0;
  static constexpr double kMostGoalMs = 4.0;
  static constexpr double kLoadMark = 2.0;

  // One run's output of `demo --stats`, with the load average (1 minute)
  // before and after it.
  void addRun(std::string_view output, double loadBefore, double loadAfter);
  // Prints the tables and the goals' outcome; true when every goal is met.
  bool report() const;

 private:
  // A kind of task in one phase over the runs; one entry per run it ran in.
  struct Kind {
    std::vector<double> mostCpu;  // its own CPU ms, the most in one task
    double mostGameCpu = 0;
    double mostWebCpu = 0;
    double mostWall = 0;
    std::size_t tasks = 0;
    std::vector<int> runs;  // which runs (from 0)
  };
  struct Stretches {
    std::vector<double> longest;
    std::vector<double> mostCpu;
  };
  struct StartCall {
    std::vector<double> cpu;
    std::vector<double> wall;
  };

  bool reportPhase(const std::string& phase) const;
  std::string loadOf(const std::vector<int>& runs) const;

  int runs_ = 0;
  std::vector<std::pair<double, double>> loads_;               // per run: before, after
  std::map<std::pair<std::string, std::string>, Kind> kinds_;  // (phase, name)
  std::map<std::string, Stretches> stretches_;                 // by phase
  std::map<std::pair<std::string, std::string>, StartCall> startCalls_;
};

}  // namespace bench
