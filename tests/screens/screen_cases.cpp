/*
 * Gathers every folder's screen cases into the harness registry, together with the toolkit's
 * sample form screen shown as the game window's root. registerAllScreenCases is called by every
 * test entry, so a static guard lets the registration run only once per process.
 */
#include "screen_cases.h"

#include <memory>

#include "account_screen_cases.h"
#include "guest_binding_screen_cases.h"
#include "host_screen_cases.h"
#include "notice_screen_cases.h"
#include "password_screen_cases.h"
#include "sample_form_screen.h"
#include "tests/support/screen_harness.h"
#include "user_center_screen_cases.h"
#include "web_page_screen_cases.h"

namespace test_support {
namespace {

// The toolkit's sample screen, shown as the game window's root.
void registerSampleScreenCase() {
  // The sample screen is registered with the toolkit before its case is added.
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
  // The lambda runs on the first call only; later calls find the static already set and add
  // nothing.
  static const bool registered = [] {
    registerSampleScreenCase();
    registerAccountScreenCases();
    registerPasswordScreenCases();
    registerNoticeScreenCases();
    registerWebPageScreenCases();
    registerUserCenterScreenCases();
    registerGuestBindingScreenCases();
    registerHostScreenCases();
    return true;
  }();
  (void)registered;
}

}  // namespace test_support
