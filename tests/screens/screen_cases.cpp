#include "screen_cases.h"

#include <memory>

#include "account_screen_cases.h"
#include "sample_form_screen.h"
#include "tests/support/screen_harness.h"

namespace test_support {
namespace {

// The toolkit's sample screen, shown as the game window's root.
void registerSampleScreenCase() {
  platform::ui::sample::registerSampleFormScreen();
  ScreenCase sample;
  sample.controllerClass = "SampleFormViewController";
  sample.make = [](ScreenStage&) {
    return std::make_shared<platform::ui::sample::SampleFormViewController>();
  };
  sample.dismissAction = "actionOnCloseBtn:";
  registerScreenCase(std::move(sample));
}

}  // namespace

void registerAllScreenCases() {
  static const bool registered = [] {
    registerSampleScreenCase();
    registerAccountScreenCases();
    return true;
  }();
  (void)registered;
}

}  // namespace test_support
