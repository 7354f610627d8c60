// The hand-overs of one test: installs a set and, when the scope ends,
// installs none again, so that no fake outlives the test that made it.
//   test_support::HandOverScope handOverScope;  // last member of a fixture,
//   handOverScope.install(set);                 // in SetUp or in the test
//   test_support::HandOverScope scope(fakes);   // or for one test's body
// Declared after the fakes it installs, it goes before them.
#pragma once

#include <utility>

#include "sdk/core/hand_overs/hand_overs.h"
#include "tests/support/recording_hand_overs.h"

namespace test_support {

class HandOverScope {
 public:
  HandOverScope() = default;
  explicit HandOverScope(sdk::HandOverSet set) { install(std::move(set)); }
  explicit HandOverScope(const RecordingHandOvers& fakes) { install(fakes); }
  HandOverScope(const HandOverScope&) = delete;
  HandOverScope& operator=(const HandOverScope&) = delete;
  ~HandOverScope() { reset(); }

  void install(sdk::HandOverSet set) {
    sdk::HandOvers::install(std::move(set));
    installed_ = true;
  }
  void install(const RecordingHandOvers& fakes) { install(fakes.set()); }

  // Installs none again now (the destructor does it otherwise).
  void reset() {
    if (!installed_) return;
    sdk::HandOvers::install({});
    installed_ = false;
  }

 private:
  bool installed_ = false;
};

}  // namespace test_support
