/*
 * Runs the simulated app in a desktop window through SDL. open starts the video system and makes a
 * window scaled from the main screen with a software renderer; run then calls step about every 16
 * ms until the window closes. Each step drains the event queue: the left button becomes taps or
 * drags, the wheel scrolls the scroll view under the pointer, and typing and keys go to the last
 * tapped web page or to the simulator, plus function-key shortcuts. It then advances time, resizes
 * the window to the screen's current size and copies a freshly rendered screen into a streaming
 * texture. Impl holds the SDL handles and the pointer-tracking state.
 */
#include "platform/render/desktop_shell.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define SDK_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SDK_LEAK_CHECKS 1
#endif
#endif
#if defined(SDK_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/simulator/view_query.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/responder.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/touch_router.h"
#include "platform/ui/views/view.h"
#include "platform/web/web_engine.h"
#include "platform/web/web_view.h"

namespace platform::render {
namespace {

// Points scrolled per wheel notch: one notch with wheel.y = 1 scrolls by -24 points.
constexpr double kWheelStep = 24;

// The video system keeps process-wide state that it never frees (its D-Bus
// connection, display-driver tables); the leak checker is told to ignore
// what is allocated while it starts.
struct [[maybe_unused]] IgnoreLibraryGlobals {
#if defined(SDK_LEAK_CHECKS)
  IgnoreLibraryGlobals() {
    __lsan_disable();
  }
  ~IgnoreLibraryGlobals() {
    __lsan_enable();
  }
#endif
};
// Our own drawing inside such a stretch is checked again.
struct [[maybe_unused]] ScopedLeakChecks {
#if defined(SDK_LEAK_CHECKS)
  // Turns leak checks on for its lifetime and off again at the end, so it nests inside an
  // IgnoreLibraryGlobals stretch.
  ScopedLeakChecks() {
    __lsan_enable();
  }
  ~ScopedLeakChecks() {
    __lsan_disable();
  }
#endif
};

// The keys a web page that has the keyboard takes.
std::optional<web::WebKey> pageKeyOf(SDL_Keycode key) {
  // Keys outside this set give nullopt and fall through to the simulator's handling in step.
  switch (key) {
    case SDLK_BACKSPACE:
      return web::WebKey::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return web::WebKey::Return;
    case SDLK_TAB:
      return web::WebKey::Tab;
    case SDLK_LEFT:
      return web::WebKey::Left;
    case SDLK_RIGHT:
      return web::WebKey::Right;
    case SDLK_UP:
      return web::WebKey::Up;
    case SDLK_DOWN:
      return web::WebKey::Down;
    default:
      return std::nullopt;
  }
}

// Portrait, then LandscapeRight, PortraitUpsideDown, LandscapeLeft and back to Portrait. Any other
// orientation restarts at Portrait.
ui::DeviceOrientation nextClockwise(ui::DeviceOrientation o) {
  using D = ui::DeviceOrientation;
  switch (o) {
    case D::Portrait:
      return D::LandscapeRight;
    case D::LandscapeRight:
      return D::PortraitUpsideDown;
    case D::PortraitUpsideDown:
      return D::LandscapeLeft;
    default:
      return D::Portrait;
  }
}

ui::DeviceOrientation nextAnticlockwise(ui::DeviceOrientation o) {
  using D = ui::DeviceOrientation;
  switch (o) {
    case D::Portrait:
      return D::LandscapeLeft;
    case D::LandscapeLeft:
      return D::PortraitUpsideDown;
    case D::PortraitUpsideDown:
      return D::LandscapeRight;
    default:
      return D::Portrait;
  }
}

// The front-most web view on screen, if any.
web::WebView* frontWebView() {
  auto views = ui::findViewsOfType<web::WebView>();
  return views.empty() ? nullptr : views.front();
}

// The web view with a page engine that a touch at a screen point lands on
// (a touch on its scroll view lands on it too); null elsewhere.
web::WebView* enginePageAt(ui::Point screenPoint) {
  // Walks from the hit view up through its superviews. The first WebView found decides, so a web
  // view without an engine gives null rather than an outer web view.
  for (ui::View* v = ui::TouchRouter::hitTest(screenPoint); v; v = v->superview()) {
    if (auto* page = dynamic_cast<web::WebView*>(v)) return page->engine() ? page : nullptr;
  }
  return nullptr;
}

}  // namespace

struct DesktopShell::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* sdlRenderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  // Set once the video system has started, so the destructor knows to stop text input and quit it.
  bool sdlStarted = false;
  // Set when the user closes the window; isOpen and step then report the shell as finished.
  bool closed = false;
  // The finger while the mouse button is down.
  bool pressed = false;
  // Pointer positions in screen points and their tick times, from button-down to button-up. Every
  // event pushes to both, so they stay the same length.
  std::vector<ui::Point> points;
  std::vector<Uint32> times;
  // Whether F2 last sent the app to the background; the next F2 brings it back.
  bool background = false;
  // The web page that had the last tap: typing and keys go to it.
  ui::Weak<web::WebView> keyboardPage;

  // The keyboard's web page while it is still on screen.
  ui::Ref<web::WebView> typingPage() const {
    // A page that has left its window no longer receives typing.
    auto page = keyboardPage.lock();
    return page && page->window() ? page : nullptr;
  }

  // Frees texture, renderer and window, the reverse of creation, with leak checks paused while SDL
  // tears down its state.
  ~Impl() {
    IgnoreLibraryGlobals ignore;
    if (texture) SDL_DestroyTexture(texture);
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (window) SDL_DestroyWindow(window);
    if (sdlStarted) {
      SDL_StopTextInput();
      SDL_Quit();
    }
  }
};

DesktopShell::DesktopShell(ui::Simulator& simulator, DesktopShellOptions options)
    : simulator_(simulator),
      options_(std::move(options)),
      renderer_(RenderOptions{options_.windowScale, true, true, options_.deviceChrome,
                              ui::Color::black()}),
      impl_(std::make_unique<Impl>()) {}

DesktopShell::~DesktopShell() = default;

bool DesktopShell::isOpen() const {
  return impl_->window != nullptr && !impl_->closed;
}

ui::Size DesktopShell::windowSize() const {
  if (!impl_->window) return {};
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

// A second call with a window already open returns true. A failure stores the reason in error_ and
// returns false. A renderer failure destroys the window again, so isOpen stays false.
bool DesktopShell::open() {
  UI_ASSERT_MAIN_THREAD();
  if (impl_->window) return true;
  IgnoreLibraryGlobals ignore;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // Keeps SDL from installing its own signal handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  impl_->sdlStarted = true;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // Screen points times windowScale, rounded: a 390 x 844 screen at scale 0.5 gives a 195 x 422
  // window.
  const int w = static_cast<int>(std::lround(screen.width() * options_.windowScale));
  const int h = static_cast<int>(std::lround(screen.height() * options_.windowScale));
  impl_->window = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
  if (!impl_->window) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  impl_->sdlRenderer = SDL_CreateRenderer(impl_->window, -1, 0);
  if (!impl_->sdlRenderer) {
    error_ = std::string("cannot draw into the window: ") + SDL_GetError();
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    return false;
  }
  // Enables the SDL_TEXTINPUT events that step routes as typed text.
  SDL_StartTextInput();
  running_ = true;
  return true;
}

void DesktopShell::run() {
  if (!open()) {
    logLine("DesktopShell: " + error_);
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (running_) {
    const auto now = Clock::now();
    // dt spans a whole iteration, so it includes the 16 ms delay and the time step took.
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (!step(dt)) break;
    SDL_Delay(16);
  }
}

std::filesystem::path DesktopShell::saveScreenshot() {
  const RenderedImage image = renderer_.renderScreen();
  std::filesystem::path path;
  // Numbering starts after the screenshots taken so far and skips names already on disk. With
  // screenshot-1.png and screenshot-2.png present and none taken yet, n goes 1, 2, 3 and writes
  // screenshot-3.png.
  for (int n = static_cast<int>(screenshots_.size()) + 1;; ++n) {
    path = options_.screenshotDirectory / ("screenshot-" + std::to_string(n) + ".png");
    if (!std::filesystem::exists(path)) break;
  }
  // A failed write returns an empty path and is not recorded.
  if (!image.writePNG(path)) {
    logLine("DesktopShell: cannot write " + path.string());
    return {};
  }
  logLine("DesktopShell: saved " + path.string());
  screenshots_.push_back(path);
  return path;
}

// A tap on a web page reaches the page and takes the keyboard for it (the
// toolkit's editing ends); the toolkit sees every tap as well.
void DesktopShell::tapAt(ui::Point screenPoint) {
  ui::Ref<web::WebView> page = ui::refOf(enginePageAt(screenPoint));
  // Every tap replaces keyboardPage, so a tap outside any engine page clears it and typing goes
  // back to the simulator.
  impl_->keyboardPage = page;
  if (page) {
    if (ui::Responder* responder = ui::Responder::currentFirstResponder()) {
      responder->resignFirstResponder();
    }
    page->tap(page->convertPointFrom(screenPoint, nullptr));
  }
  simulator_.tap(screenPoint);
}

bool DesktopShell::step(double seconds) {
  UI_ASSERT_MAIN_THREAD();
  if (!isOpen()) return false;
  // Mouse coordinates are window pixels; dividing by windowScale gives screen points.
  auto toPoint = [this](double x, double y) {
    return ui::Point{x / options_.windowScale, y / options_.windowScale};
  };
  SDL_Event event;
  // Polling runs with leak checks paused, since SDL may allocate library state while fetching
  // events.
  const auto poll = [&event] {
    IgnoreLibraryGlobals ignore;
    return SDL_PollEvent(&event) != 0;
  };
  while (poll()) {
    switch (event.type) {
      case SDL_QUIT:
        impl_->closed = true;
        running_ = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          impl_->closed = true;
          running_ = false;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          impl_->pressed = true;
          // A new press starts a fresh gesture and discards any earlier samples.
          impl_->points = {toPoint(event.button.x, event.button.y)};
          impl_->times = {SDL_GetTicks()};
        }
        break;
      case SDL_MOUSEMOTION:
        if (impl_->pressed) {
          impl_->points.push_back(toPoint(event.motion.x, event.motion.y));
          impl_->times.push_back(SDL_GetTicks());
        }
        break;
      case SDL_MOUSEBUTTONUP: {
        // A release without a matching left press is ignored.
        if (event.button.button != SDL_BUTTON_LEFT || !impl_->pressed) break;
        impl_->pressed = false;
        const ui::Point end = toPoint(event.button.x, event.button.y);
        impl_->points.push_back(end);
        impl_->times.push_back(SDL_GetTicks());
        const ui::Point start = impl_->points.front();
        // Only the straight distance from press to release is measured, so a path that wanders and
        // returns near its start still counts as a tap.
        if (std::hypot(end.x - start.x, end.y - start.y) < ui::Simulator::kPanSlop) {
          tapAt(start);
        } else {
          // Kept at least 0.05 s, so drag never gets a zero or tiny duration.
          const double duration =
              std::max(0.05, (impl_->times.back() - impl_->times.front()) / 1000.0);
          // The release speed: over the last tenth of a second of movement.
          std::size_t from = impl_->points.size() - 1;
          while (from > 0 && impl_->times.back() - impl_->times[from - 1] < 100) --from;
          // Example: ticks 1000, 1080, 1150 and 1200 at release stop `from` at the 1150 sample,
          // giving dt = 0.05 s. If no earlier sample lies within 100 ms, `from` stays at the last
          // sample and velocity stays default-constructed.
          ui::Point velocity;
          if (from < impl_->points.size() - 1) {
            // The 0.001 s floor avoids dividing by zero when samples share a tick.
            const double dt = std::max(0.001, (impl_->times.back() - impl_->times[from]) / 1000.0);
            velocity = {(end.x - impl_->points[from].x) / dt, (end.y - impl_->points[from].y) / dt};
          }
          simulator_.drag(impl_->points, duration, velocity);
        }
        impl_->points.clear();
        impl_->times.clear();
        break;
      }
      case SDL_MOUSEWHEEL: {
        int mx = 0;
        int my = 0;
        SDL_GetMouseState(&mx, &my);
        // The wheel acts on whatever the current pointer position hits, not on the keyboard's
        // page.
        ui::View* hit = ui::TouchRouter::hitTest(toPoint(mx, my));
        if (ui::ScrollView* scroll = ui::TouchRouter::scrollViewFor(hit)) {
          scroll->scrollBy({-event.wheel.x * kWheelStep, -event.wheel.y * kWheelStep});
        }
        break;
      }
      case SDL_TEXTINPUT:
        if (auto page = impl_->typingPage()) {
          page->typeText(event.text.text);
        } else {
          simulator_.type(event.text.text);
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
        const auto orientation = ui::Device::currentDevice().orientation();
        const auto page = impl_->typingPage();
        // With Ctrl held, keys skip the page, so Ctrl+Left and Ctrl+Right still rotate while a
        // page types.
        const auto pageKey = page && !ctrl ? pageKeyOf(key) : std::nullopt;
        if (pageKey) {
          page->pressKey(*pageKey);
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
          simulator_.pressReturn();
        } else if (key == SDLK_BACKSPACE) {
          simulator_.backspace();
        } else if (key == SDLK_ESCAPE) {
          // Escape takes the keyboard away from both the page and the toolkit's first responder.
          impl_->keyboardPage.reset();
          if (ui::Responder* responder = ui::Responder::currentFirstResponder()) {
            responder->resignFirstResponder();
          }
        } else if (key == SDLK_F12 || (ctrl && key == SDLK_s)) {
          saveScreenshot();
        } else if (key == SDLK_F9 || (ctrl && key == SDLK_RIGHT)) {
          simulator_.rotate(nextClockwise(orientation));
        } else if (ctrl && key == SDLK_LEFT) {
          simulator_.rotate(nextAnticlockwise(orientation));
        } else if (key == SDLK_F2) {
          impl_->background ? simulator_.enterForeground() : simulator_.enterBackground();
          impl_->background = !impl_->background;
        } else if (key == SDLK_F3) {
          NotificationCenter::defaultCenter().post(
              ui::kApplicationDidChangeStatusBarFrameNotification);
        } else if (key == SDLK_F6 || key == SDLK_F7 || key == SDLK_F8) {
          // F6 to F8 do nothing when no web view is on screen.
          if (web::WebView* page = frontWebView()) {
            auto& engine = web::WebEngine::shared();
            if (key == SDLK_F6) engine.postMessage(*page, "handleEvent", Value("desktop"));
            if (key == SDLK_F7) engine.postMessage(*page, "qyxCloseScreen");
            if (key == SDLK_F8) {
              engine.failLoad(*page, web::WebError::withURLErrorCode(kURLErrorTimedOut));
            }
          }
        }
        break;
      }
      default:
        break;
    }
  }
  // A close seen in this batch of events ends the step before time advances or anything is drawn.
  if (impl_->closed) return false;

  // Time.
  auto& scheduler = Scheduler::shared();
  // A manual scheduler moves the simulated clock by the elapsed seconds, and zero moves nothing.
  // Otherwise pending work runs until idle and `seconds` goes unused.
  if (scheduler.isManual()) {
    if (seconds > 0) simulator_.advance(seconds);
  } else {
    simulator_.runUntilIdle();
  }

  // The window follows the screen's size (rotation).
  IgnoreLibraryGlobals ignore;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const int w = static_cast<int>(std::lround(screen.width() * options_.windowScale));
  const int h = static_cast<int>(std::lround(screen.height() * options_.windowScale));
  int cw = 0;
  int ch = 0;
  SDL_GetWindowSize(impl_->window, &cw, &ch);
  // Resizes only on change, as after a rotation swaps the screen's width and height.
  if (cw != w || ch != h) SDL_SetWindowSize(impl_->window, w, h);

  const RenderedImage image = [this] {
    // Rendering is this program's own work, so leak checks are back on inside the paused stretch.
    ScopedLeakChecks checks;
    return renderer_.renderScreen();
  }();
  // The texture is recreated only when the image size changes. If creation fails, texture stays
  // null, this frame is skipped, and the next step tries again.
  if (!impl_->texture || impl_->textureWidth != image.width() ||
      impl_->textureHeight != image.height()) {
    if (impl_->texture) SDL_DestroyTexture(impl_->texture);
    impl_->texture = SDL_CreateTexture(impl_->sdlRenderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, image.width(), image.height());
    impl_->textureWidth = image.width();
    impl_->textureHeight = image.height();
  }
  if (impl_->texture) {
    // Replaces the whole texture with the image's rows, stride bytes apart, and stretches it over
    // the whole window.
    SDL_UpdateTexture(impl_->texture, nullptr, image.data().data(), image.stride());
    SDL_RenderClear(impl_->sdlRenderer);
    SDL_RenderCopy(impl_->sdlRenderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->sdlRenderer);
  }
  return true;
}

}  // namespace platform::render
