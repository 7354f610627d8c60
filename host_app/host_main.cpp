// The host test app's entry point: the application on a simulated phone in a
// desktop window. It wires the SDK at load, launches AppDelegate (which
// builds the test screen and starts the SDK) and runs until the window
// closes. The account service is the one the main bundle's "mainurl" names.
//
//   host_test_app [--device iphone8|iphone12|iphonese]
//
// Needs a display; without one it says so and exits 1 (the headless tour is
// the `demo` program).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "host_app/app_delegate.h"
#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/render/desktop_shell.h"
#include "platform/ui/simulator/simulated_device.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/include/virnel_login_kit.h"

namespace {

platform::ui::SimulatedDevice deviceNamed(std::string_view name) {
  if (name == "iphone8") return platform::ui::SimulatedDevice::iPhone8();
  if (name == "iphonese") return platform::ui::SimulatedDevice::iPhoneSE1();
  return platform::ui::SimulatedDevice::iPhone12();
}

}  // namespace

int main(int argc, char** argv) {
  std::string device = "iphone12";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--device" && i + 1 < argc) {
      device = argv[++i];
    } else {
      std::fprintf(stderr, "usage: host_test_app [--device iphone8|iphone12|iphonese]\n");
      return 2;
    }
  }
  platform::Scheduler::shared().adoptCurrentThreadAsMain();
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
    std::fprintf(stderr, "host_test_app: no window (no display is set)\n");
    return 1;
  }
  // The SDK's launch wiring (it starts the web engine, whose start sets the
  // environment) before anything starts a thread, the window's and Pango's
  // font loading included.
  sdk::VirnelLoginKit::prepareForLaunch();
  // Text is drawn with Pango: it is laid out with Pango's measures too.
  platform::ui::TextMeasurer::install(std::make_shared<platform::ui::PangoTextMeasurer>());
  platform::ui::Simulator simulator(deviceNamed(device));
  platform::render::DesktopShellOptions options;
  options.title = "Velmora host";
  platform::render::DesktopShell shell(simulator, options);
  if (!shell.open()) {
    std::fprintf(stderr, "host_test_app: no window (%s)\n", shell.error().c_str());
    return 1;
  }
  // The application-main stand-in: the load hooks, then the delegate's launch;
  // the shell's frame loop is the main run loop from then on.
  platform::runLoadHooks();
  simulator.launch(std::make_shared<host::AppDelegate>());
  shell.run();
  platform::Application::shared().terminate();
  return 0;
}
