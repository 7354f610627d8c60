// What the web page screen's and the notice screens' fixtures share: the
// shipped resources as the main bundle, the game stand-in on a notch phone
// that allows every orientation and opens web and mail links, and letting a
// page's navigation run to its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/foundation/bundle.h"
#include "platform/ui/simulator/simulator.h"
#include "tests/support/game_stand_in.h"

namespace sdk::user_center_test {

class OverlayPageTestBase : public ::testing::Test {
 protected:
  // The repository's resources folder as the main bundle.
  static void useSourceResources() {
    const char* source = std::getenv("SDK_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "SDK_SOURCE_DIR is not set";
    platform::Bundle::setMainBundlePath(std::filesystem::path(source) / "resources");
  }

  // Lets a navigation be decided, load and finish (the progress bar's fade
  // included).
  void settle() {
    sim.runUntilIdle();
    sim.advance(1.0);
  }

  platform::ui::Simulator sim{platform::ui::SimulatedDevice::iPhoneX(), [] {
                                platform::ui::Simulator::Options options;
                                options.supportedOrientations = platform::ui::OrientationMask::All;
                                options.openableSchemes = {"http", "https", "mailto"};
                                return options;
                              }()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
};

}  // namespace sdk::user_center_test
