#include "platform/web/webkit_engine.h"

#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/views/main_thread.h"
#include "platform/web/once_handler.h"
#include "platform/web/virtual_display.h"
#include "platform/web/web_view.h"

#if defined(__SANITIZE_ADDRESS__)
// Programs that run the engine keep GTK's, GLib's, D-Bus's and WebKit's
// process-wide data until exit, which LeakSanitizer would report: those
// libraries are let through (fontconfig's come with the text measurer).
extern "C" const char* __lsan_default_options() {
  return "suppressions=" WEBKIT_LSAN_SUPPRESSIONS;
}
#endif

namespace platform::web {
namespace {

// A scheduler activity held for the life of the object or until release().
class ActivityHold {
 public:
  ActivityHold() { Scheduler::shared().beginActivity(); }
  ~ActivityHold() { release(); }
  ActivityHold(const ActivityHold&) = delete;
  ActivityHold& operator=(const ActivityHold&) = delete;
  void release() {
    if (held_) Scheduler::shared().endActivity();
    held_ = false;
  }

 private:
  bool held_ = true;
};

// The process's one web context: ephemeral, created at start-up and kept.
WebKitWebContext* sharedContext = nullptr;

// The page every view's page is related to, so that all share its web
// process. Made while the engine starts, with a navigation that it refuses
// (nothing is loaded, nothing enters its history): WebKit's first page and
// the launch of the web and network processes, which would otherwise cost
// the first view tens of milliseconds of the main thread (and each later
// view with a process of its own several), are paid once, before any page is
// shown. Never shown itself; kept for the process.
WebKitWebView* anchorPage = nullptr;

// A page made ahead of need, related to the anchor page, with its content
// manager, its (shown) off-screen window and its settings, for the next view:
// in two short main-queue tasks after start-up, instead of inside the task that
// shows the player a page. Nothing is loaded into it.
struct SparePage {
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* page = nullptr;
  GtkWidget* window = nullptr;
  WebKitSettings* settings = nullptr;
  bool ready = false;
  bool making = false;
};
SparePage spare;

// When the first spare page is made, and the next after one is taken; the
// pause between its two steps.
constexpr Seconds kSpareAfterStart = 1.0;
constexpr Seconds kSpareAfterUse = 1.0;
constexpr Seconds kSpareStepGap = 0.02;

void makeSparePageLater(Seconds delay);

// The engine starts in turns of the main loop (WebKitEngine::begin): what
// needs GTK waits for the start's end (`done` runs once it has ended, either
// way, in a later turn); whether it ended ready.
void whenEngineStarted(std::function<void()> done);
bool engineReady();

// Settings for a page: software rendering (the rest follows the view).
WebKitSettings* newPageSettings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// A new page related to the anchor page (in its web process), with `content`.
WebKitWebView* newRelatedPage(WebKitUserContentManager* content) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchorPage,
                                      "user-content-manager", content, nullptr));
}

NavigationType navigationTypeOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationType::FormResubmitted;
    default:
      return NavigationType::Other;
  }
}

// WebKit's, GLib's and libsoup's errors as the URL errors the delegates
// know; others keep their domain, code and message.
WebError webErrorOf(const GError* error) {
  if (error == nullptr) return WebError::withURLErrorCode(kURLErrorUnknown);
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) {
    return WebError::withURLErrorCode(kURLErrorCancelled);
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return WebError::withURLErrorCode(kURLErrorCannotConnectToHost);
      case G_IO_ERROR_TIMED_OUT:
        return WebError::withURLErrorCode(kURLErrorTimedOut);
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PARTIAL_INPUT:
        return WebError::withURLErrorCode(kURLErrorNetworkConnectionLost);
      default:
        break;
    }
  }
  if (error->domain == G_RESOLVER_ERROR) return WebError::withURLErrorCode(kURLErrorCannotFindHost);
  return {g_quark_to_string(error->domain), error->code, error->message ? error->message : ""};
}

// The domain of WebKit's own policy stops, as the delegates see it.
constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";

// Whether a response names itself an attachment (a download).
bool isAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return false;
  const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
  if (disposition == nullptr) return false;
  std::string_view text(disposition);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  constexpr std::string_view kAttachment = "attachment";
  return text.size() >= kAttachment.size() &&
         g_ascii_strncasecmp(text.data(), kAttachment.data(), kAttachment.size()) == 0;
}

// Why a response is not shown, or nothing when it is: an attachment, which
// WebKit would download, or a type WebKit cannot show.
std::optional<WebError> refusalOf(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  if (isAttachment(response)) {
    return WebError{kWebKitErrorDomain, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
                    "The page is a download, which is not opened"};
  }
  if (!webkit_response_policy_decision_is_mime_type_supported(decision)) {
    return WebError{kWebKitErrorDomain, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE,
                    "Content with the specified MIME type cannot be shown"};
  }
  return std::nullopt;
}

// WebKit refuses some addresses (one on a restricted port) by showing an
// empty page in their place, without a failure: a web load that commits
// "about:blank" did not reach its page.
std::optional<WebError> substitutionOf(const std::string& requested, const std::string& committed) {
  if (committed != "about:blank") return std::nullopt;
  const std::string scheme = requested.substr(0, requested.find(':'));
  if (g_ascii_strcasecmp(scheme.c_str(), "http") != 0 &&
      g_ascii_strcasecmp(scheme.c_str(), "https") != 0) {
    return std::nullopt;
  }
  GUri* uri = g_uri_parse(requested.c_str(), G_URI_FLAGS_NONE, nullptr);
  const bool explicitPort = uri != nullptr && g_uri_get_port(uri) > 0;
  if (uri != nullptr) g_uri_unref(uri);
  if (explicitPort) {
    return WebError{kWebKitErrorDomain, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                    "Not allowed to use restricted network port"};
  }
  return WebError{kWebKitErrorDomain, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI,
                  "The URL cannot be shown"};
}

// A download WebKit starts anyway (a link with a download attribute) is
// cancelled before it has a destination: nothing is written.
gboolean refuseDestination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void refuseDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(refuseDestination), nullptr);
  webkit_download_cancel(download);
}

// A navigation decision WebKit waits for: answered exactly once; one that
// is dropped unanswered is ignored.
struct Decision {
  WebKitPolicyDecision* decision;
  bool answered = false;
  explicit Decision(WebKitPolicyDecision* d) : decision(d) { g_object_ref(decision); }
  ~Decision() {
    if (!answered) webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  }
  void answer(bool allow) {
    if (answered) return;
    answered = true;
    if (allow) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
  }
};

// A script panel WebKit waits for: closed exactly once, in a later turn
// than the signal that opened it (WebKit cannot take the close inside its
// own signal); one that is dropped unanswered closes with the panel's
// default answer.
struct Dialog {
  WebKitScriptDialog* dialog;
  explicit Dialog(WebKitScriptDialog* d) : dialog(webkit_script_dialog_ref(d)) {}
  ~Dialog() {
    WebKitScriptDialog* d = dialog;
    DispatchQueue::main().async([d] {
      webkit_script_dialog_close(d);
      webkit_script_dialog_unref(d);
    });
  }
};

// The JavaScript values WebKit hands over live in contexts of its own. Under
// the sanitizers their machine is never torn down: its teardown releases
// JavaScriptCore's shared pointers through this program's copy of the
// standard library, whose vptr check cannot know JavaScriptCore's types.
void keepContextOf(JSCValue* value) {
#if defined(__SANITIZE_ADDRESS__)
  static std::set<JSCContext*> kept;
  JSCContext* context = value ? jsc_value_get_context(value) : nullptr;
  if (context && kept.insert(context).second) g_object_ref(context);
#else
  (void)value;
#endif
}

// The snapshot's pixels as premultiplied ARGB32 rows (the format cairo's
// image surfaces use). An image surface in that format, or in RGB24 (whose
// alpha is taken as opaque), is copied row by row; a surface of another kind
// (whose size is then the view's) is painted into an image surface first.
std::shared_ptr<WebSnapshot> pictureOf(cairo_surface_t* surface, int viewWidth, int viewHeight) {
  auto picture = std::make_shared<WebSnapshot>();
  const bool image = cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
  const cairo_format_t format =
      image ? cairo_image_surface_get_format(surface) : CAIRO_FORMAT_INVALID;
  if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
    cairo_surface_flush(surface);
    picture->width = cairo_image_surface_get_width(surface);
    picture->height = cairo_image_surface_get_height(surface);
    picture->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, picture->width);
    picture->pixels.resize(static_cast<std::size_t>(picture->stride) * picture->height);
    const unsigned char* from = cairo_image_surface_get_data(surface);
    const int fromStride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < picture->height; ++row) {
      std::uint8_t* to = picture->pixels.data() + static_cast<std::size_t>(row) * picture->stride;
      std::memcpy(to, from + static_cast<std::size_t>(row) * fromStride,
                  static_cast<std::size_t>(picture->width) * 4);
      if (format == CAIRO_FORMAT_RGB24) {
        for (int x = 0; x < picture->width; ++x) to[x * 4 + 3] = 0xff;  // little-endian ARGB
      }
    }
    return picture;
  }
  const int w = image && cairo_image_surface_get_width(surface) > 0
                    ? cairo_image_surface_get_width(surface)
                    : viewWidth;
  const int h = image && cairo_image_surface_get_height(surface) > 0
                    ? cairo_image_surface_get_height(surface)
                    : viewHeight;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  picture->width = w;
  picture->height = h;
  picture->stride = cairo_image_surface_get_stride(copy);
  const auto* data = cairo_image_surface_get_data(copy);
  picture->pixels.assign(data, data + static_cast<std::size_t>(picture->stride) * h);
  cairo_surface_destroy(copy);
  return picture;
}

// GDK gives an off-screen window a surface like its screen's: on X, a pixmap
// in the X server, where every drawing of the page (its first one costs the
// main thread several milliseconds) goes through the X connection. The
// engine never reads those pixels (its pictures come from WebKit's
// snapshots), so the window draws into memory instead.
cairo_surface_t* memorySurface(GdkWindow*, gint width, gint height, gpointer) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// An off-screen window (shown later) holding `page`, drawing into memory.
GtkWidget* newOffscreenWindow(WebKitWebView* page) {
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_widget_realize(window);
  g_signal_connect(gtk_widget_get_window(window), "create-surface", G_CALLBACK(memorySurface),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(page));
  return window;
}

class WebKitViewEngine final : public WebViewEngine {
 public:
  explicit WebKitViewEngine(WebView& view) : view_(view) {}
  ~WebKitViewEngine() override;

  Navigation load(const URLRequest& request) override;
  std::optional<Navigation> reload() override;
  std::optional<Navigation> goBack() override;
  std::optional<Navigation> goForward() override;
  void stopLoading() override;
  bool canGoBack() const override { return page_ && webkit_web_view_can_go_back(page_); }
  bool canGoForward() const override { return page_ && webkit_web_view_can_go_forward(page_); }
  std::vector<std::string> backList() const override { return historyItems(-1); }
  std::vector<std::string> forwardList() const override { return historyItems(+1); }
  bool isLoading() const override {
    return waitingLoad_.has_value() || (page_ && webkit_web_view_is_loading(page_));
  }
  void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override;
  void viewChanged() override;
  std::shared_ptr<const WebSnapshot> snapshot() const override { return snapshot_; }
  bool tap(ui::Point point) override;
  bool typeText(const std::string& text) override;
  bool pressKey(WebKey key) override;

 private:
  // One per registered message name.
  struct Route {
    WebKitViewEngine* engine;
    std::string name;
  };

  void ensurePage();
  void startLoad(const std::string& url);
  void waitForEngine(const std::string& url);
  void connectSignals();
  void registerMessageNames();
  void fitWindow();
  void applyBackground();
  bool clearBackground() const;
  void refreshSnapshot();
  std::optional<Navigation> begin(NavigationType type, const std::string& url);
  std::vector<std::string> historyItems(int direction) const;
  void holdLoad();
  void releaseLoadIfIdle();
  std::shared_ptr<ActivityHold> holdCall();
  void releaseHoldsForPanel();
  void reportFailure(const Navigation& navigation, bool provisional, const WebError& error);
  void decideResponse(WebKitResponsePolicyDecision* decision);
  WebError failureOf(const GError* error) const;
  void armStallTimer();
  GdkWindow* inputWindow();
  void focusPage();
  void sendButton(GdkEventType type, ui::Point point);
  void sendKey(guint keyval);
  std::shared_ptr<NavigationDelegate> delegate() const { return view_.navigationDelegate().lock(); }

  // Signals.
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error,
                               gpointer self);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static void onProgress(GObject*, GParamSpec*, gpointer self);
  static void onTitle(GObject*, GParamSpec*, gpointer self);
  static void onURI(GObject*, GParamSpec*, gpointer self);
  static void onLoadingChanged(GObject*, GParamSpec*, gpointer self);
  static void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer route);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean onFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
    webkit_file_chooser_request_cancel(request);
    return TRUE;
  }
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer) {
    return TRUE;
  }
  static gboolean onPrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }
  static gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  static gboolean onOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle*,
                               gpointer) {
    webkit_option_menu_close(menu);
    return TRUE;
  }

  WebView& view_;
  // Callbacks that may outlive the engine hold this weakly.
  std::shared_ptr<WebKitViewEngine*> self_ = std::make_shared<WebKitViewEngine*>(this);
  GtkWidget* window_ = nullptr;
  WebKitWebView* page_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::vector<std::unique_ptr<Route>> routes_;
  std::set<std::string> registered_;
  GCancellable* cancellable_ = g_cancellable_new();

  // The navigation asked for by the app (load, reload, back, forward) and
  // not yet decided; the one allowed and not yet started; the one loading.
  std::optional<Navigation> requested_;
  std::optional<std::string> waitingLoad_;  // asked for while the engine starts
  std::optional<Navigation> decided_;
  std::optional<Navigation> loading_;
  bool committed_ = false;
  bool failed_ = false;                // the loading navigation has been reported as failed
  int undecided_ = 0;                  // decisions asked and not answered
  std::uint64_t loadSerial_ = 0;       // tells a stall timer whether its load still runs
  std::uint64_t cancelledSerial_ = 0;  // the load this engine cancelled (a redirect)
  std::optional<WebError> refusal_;    // why the loading page's response was refused
  std::unique_ptr<ActivityHold> loadHold_;
  std::vector<std::weak_ptr<ActivityHold>> callHolds_;  // snapshots and script calls
  std::shared_ptr<const WebSnapshot> snapshot_;
};

WebKitViewEngine::~WebKitViewEngine() {
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  *self_ = nullptr;
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (page_) {
    g_signal_handlers_disconnect_by_data(page_, this);
    for (const auto& route : routes_) g_signal_handlers_disconnect_by_data(content_, route.get());
    webkit_web_view_stop_loading(page_);
  }
  if (window_) gtk_widget_destroy(window_);
  if (content_) g_object_unref(content_);
}

// --- the page ---------------------------------------------------------------

void WebKitViewEngine::ensurePage() {
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  if (page_) {
    registerMessageNames();
    return;
  }
  // Every page shares the anchor page's web process; the spare page is
  // taken when one is ready.
  WebKitSettings* settings = nullptr;
  if (spare.ready) {
    content_ = std::exchange(spare.content, nullptr);
    page_ = std::exchange(spare.page, nullptr);
    window_ = std::exchange(spare.window, nullptr);
    settings = std::exchange(spare.settings, nullptr);
    spare.ready = false;
  } else {
    content_ = webkit_user_content_manager_new();
    page_ = newRelatedPage(content_);
    settings = newPageSettings();
  }
  makeSparePageLater(kSpareAfterUse);
  const Preferences& preferences = view_.configuration().preferences;
  webkit_settings_set_minimum_font_size(
      settings, static_cast<guint32>(std::max(0.0, preferences.minimumFontSize)));
  webkit_settings_set_enable_javascript(settings, preferences.javaScriptEnabled);
  webkit_settings_set_javascript_can_open_windows_automatically(
      settings, preferences.javaScriptCanOpenWindowsAutomatically);
  webkit_web_view_set_settings(page_, settings);
  g_object_unref(settings);
  if (window_ == nullptr) {
    window_ = newOffscreenWindow(page_);
  }
  fitWindow();
  applyBackground();
  gtk_widget_show_all(window_);
  connectSignals();
  registerMessageNames();
}

void WebKitViewEngine::connectSignals() {
  g_signal_connect(page_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(page_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(page_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(page_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(page_, "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
  g_signal_connect(page_, "notify::title", G_CALLBACK(onTitle), this);
  g_signal_connect(page_, "notify::uri", G_CALLBACK(onURI), this);
  g_signal_connect(page_, "notify::is-loading", G_CALLBACK(onLoadingChanged), this);
  g_signal_connect(page_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(page_, "run-file-chooser", G_CALLBACK(onFileChooser), this);
  g_signal_connect(page_, "context-menu", G_CALLBACK(onContextMenu), this);
  g_signal_connect(page_, "print", G_CALLBACK(onPrint), this);
  g_signal_connect(page_, "permission-request", G_CALLBACK(onPermission), this);
  g_signal_connect(page_, "show-option-menu", G_CALLBACK(onOptionMenu), this);
}

// The names the app registered in the view's user content controller, each
// registered with WebKit once (names added after the first load are picked
// up at the next load or script call).
void WebKitViewEngine::registerMessageNames() {
  auto controller = view_.configuration().userContentController;
  if (!controller) return;
  for (const std::string& name : controller->handlerNames()) {
    if (!registered_.insert(name).second) continue;
    routes_.push_back(std::make_unique<Route>(Route{this, name}));
    const std::string signal = "script-message-received::" + name;
    g_signal_connect(content_, signal.c_str(), G_CALLBACK(onMessage), routes_.back().get());
    webkit_user_content_manager_register_script_message_handler(content_, name.c_str());
  }
}

void WebKitViewEngine::fitWindow() {
  const ui::Size size = view_.bounds().size;
  const int width = std::max(1, static_cast<int>(size.width + 0.5));
  const int height = std::max(1, static_cast<int>(size.height + 0.5));
  gtk_widget_set_size_request(GTK_WIDGET(page_), width, height);
  gtk_window_resize(GTK_WINDOW(window_), width, height);
}

// A clear, non-opaque view shows what lies under it wherever the page draws
// no background of its own.
bool WebKitViewEngine::clearBackground() const {
  return !view_.isOpaque() && view_.backgroundColor().a < 1;
}

void WebKitViewEngine::applyBackground() {
  const ui::Color c = view_.isOpaque() ? ui::Color::whiteColor() : view_.backgroundColor();
  const GdkRGBA rgba{c.r, c.g, c.b, c.a};
  webkit_web_view_set_background_color(page_, &rgba);
}

void WebKitViewEngine::viewChanged() {
  if (!page_) return;
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  fitWindow();
  applyBackground();
  refreshSnapshot();
}

void WebKitViewEngine::refreshSnapshot() {
  if (!page_ || !webkit_web_view_get_uri(page_)) return;
  struct Call {
    std::weak_ptr<WebKitViewEngine*> engine;
    std::shared_ptr<ActivityHold> hold;
  };
  auto* call = new Call{self_, holdCall()};
  const auto options = clearBackground() ? WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND
                                         : WEBKIT_SNAPSHOT_OPTIONS_NONE;
  webkit_web_view_get_snapshot(
      page_, WEBKIT_SNAPSHOT_REGION_VISIBLE, options, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        auto alive = call->engine.lock();
        if (!surface) return;
        if (alive && *alive) {
          const ui::Size size = (*alive)->view_.bounds().size;
          (*alive)->snapshot_ =
              pictureOf(surface, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        cairo_surface_destroy(surface);
      },
      call);
}

// --- navigations -------------------------------------------------------------

void WebKitViewEngine::holdLoad() {
  if (!loadHold_) loadHold_ = std::make_unique<ActivityHold>();
}

void WebKitViewEngine::releaseLoadIfIdle() {
  if (undecided_ > 0 || requested_ || decided_ || isLoading()) return;
  loadHold_.reset();
}

// A snapshot or script call in flight, until its answer.
std::shared_ptr<ActivityHold> WebKitViewEngine::holdCall() {
  std::erase_if(callHolds_, [](const auto& hold) { return hold.expired(); });
  auto hold = std::make_shared<ActivityHold>();
  callHolds_.push_back(hold);
  return hold;
}

// While a script panel is open the page waits for the app, which may wait
// for its clock: what the page owes stops counting as activity, so that
// settle() does not wait for it.
void WebKitViewEngine::releaseHoldsForPanel() {
  loadHold_.reset();
  for (const auto& weak : callHolds_) {
    if (auto hold = weak.lock()) hold->release();
  }
  callHolds_.clear();
}

Navigation WebKitViewEngine::load(const URLRequest& request) {
  UI_ASSERT_MAIN_THREAD();
  requested_ = WebView::EngineAccess::nextNavigation(view_, request.url, NavigationType::Other);
  holdLoad();
  if (engineReady()) {
    startLoad(request.url);
  } else {
    waitForEngine(request.url);
  }
  return *requested_;
}

void WebKitViewEngine::startLoad(const std::string& url) {
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  ensurePage();
  fitWindow();
  applyBackground();
  webkit_web_view_load_uri(page_, url.c_str());
}

// A load asked for while the engine starts waits for it (the latest one
// asked wins); when the engine cannot start, it fails as a page that cannot
// be reached.
void WebKitViewEngine::waitForEngine(const std::string& url) {
  const bool waiting = waitingLoad_.has_value();
  waitingLoad_ = url;
  if (waiting) return;
  std::weak_ptr<WebKitViewEngine*> weak = self_;
  whenEngineStarted([weak] {
    auto alive = weak.lock();
    WebKitViewEngine* self = alive ? *alive : nullptr;
    if (!self || !self->waitingLoad_) return;
    const std::string url = *std::exchange(self->waitingLoad_, std::nullopt);
    if (engineReady()) {
      self->startLoad(url);
      return;
    }
    if (const std::optional<Navigation> navigation = std::exchange(self->requested_, {})) {
      self->reportFailure(*navigation, true,
                          WebError{kWebKitErrorDomain, WEBKIT_NETWORK_ERROR_FAILED,
                                   "The web engine could not start"});
    }
    self->releaseLoadIfIdle();
  });
}

std::optional<Navigation> WebKitViewEngine::begin(NavigationType type, const std::string& url) {
  requested_ = WebView::EngineAccess::nextNavigation(view_, url, type);
  holdLoad();
  return requested_;
}

std::optional<Navigation> WebKitViewEngine::reload() {
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  if (!page_ || !webkit_web_view_get_uri(page_) || view_.URL().empty()) return std::nullopt;
  auto navigation = begin(NavigationType::Reload, webkit_web_view_get_uri(page_));
  webkit_web_view_reload(page_);
  return navigation;
}

std::optional<Navigation> WebKitViewEngine::goBack() {
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  if (!canGoBack()) return std::nullopt;
  WebKitBackForwardListItem* item =
      webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(page_));
  auto navigation =
      begin(NavigationType::BackForward, item ? webkit_back_forward_list_item_get_uri(item) : "");
  webkit_web_view_go_back(page_);
  return navigation;
}

std::optional<Navigation> WebKitViewEngine::goForward() {
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  if (!canGoForward()) return std::nullopt;
  WebKitBackForwardListItem* item =
      webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(page_));
  auto navigation =
      begin(NavigationType::BackForward, item ? webkit_back_forward_list_item_get_uri(item) : "");
  webkit_web_view_go_forward(page_);
  return navigation;
}

void WebKitViewEngine::stopLoading() {
  UI_ASSERT_MAIN_THREAD();
  if (waitingLoad_) {
    waitingLoad_.reset();
    requested_.reset();
    releaseLoadIfIdle();
  }
  if (page_) {
    const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
    webkit_web_view_stop_loading(page_);
  }
}

std::vector<std::string> WebKitViewEngine::historyItems(int direction) const {
  std::vector<std::string> urls;
  if (!page_) return urls;
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(page_);
  for (int i = direction;; i += direction) {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, i);
    if (!item) break;
    urls.emplace_back(webkit_back_forward_list_item_get_uri(item));
  }
  if (direction < 0) std::reverse(urls.begin(), urls.end());  // oldest first
  return urls;
}

gboolean WebKitViewEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    self->decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    return TRUE;
  }
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationAction asked;
  asked.request.url = uri ? uri : "";
  asked.navigationType = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
  asked.targetsMainFrame = !newWindow;
  // The app's own request keeps the navigation it was given; a redirect
  // continues the navigation under way.
  Navigation navigation;
  if (!newWindow && self->requested_ && asked.navigationType == self->requested_->type) {
    navigation = *self->requested_;
    navigation.url = asked.request.url;
    self->requested_.reset();
  } else if (!newWindow && webkit_navigation_action_is_redirect(action) && self->loading_) {
    navigation = *self->loading_;
    navigation.url = asked.request.url;
  } else {
    navigation =
        WebView::EngineAccess::nextNavigation(self->view_, asked.request.url, asked.navigationType);
  }
  auto pending = std::make_shared<Decision>(decision);
  ++self->undecided_;
  self->holdLoad();
  std::weak_ptr<WebKitViewEngine*> weak = self->self_;
  auto handler = onceHandler<NavigationActionPolicy>(
      "WebView: the navigation policy decision handler",
      [weak, pending, navigation, newWindow](NavigationActionPolicy policy) {
        // A window is never opened: a new-window request only lets the app's
        // policy see the address.
        const bool allow = policy == NavigationActionPolicy::Allow && !newWindow;
        auto alive = weak.lock();
        WebKitViewEngine* engine = alive ? *alive : nullptr;
        if (engine) {
          --engine->undecided_;
          if (allow) engine->decided_ = navigation;
          // A redirect of the running load answered Cancel: WebKit reports
          // the stop as a policy change, which is this engine's own cancel.
          if (!allow && !newWindow && engine->loading_ &&
              engine->loading_->identifier == navigation.identifier) {
            engine->cancelledSerial_ = engine->loadSerial_;
          }
        }
        pending->answer(allow);
        if (engine) engine->releaseLoadIfIdle();
      });
  if (auto d = self->delegate()) {
    d->webView(self->view_, asked, std::move(handler));
  } else {
    handler(NavigationActionPolicy::Allow);
  }
  return TRUE;
}

// window.open(): the app's policy sees the address; no window is made.
GtkWidget* WebKitViewEngine::onCreate(WebKitWebView*, WebKitNavigationAction* action,
                                      gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationAction asked;
  asked.request.url = uri ? uri : "";
  asked.navigationType = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
  asked.targetsMainFrame = false;
  if (auto d = self->delegate()) {
    d->webView(
        self->view_, asked,
        onceHandler<NavigationActionPolicy>("WebView: the navigation policy decision handler",
                                            [](NavigationActionPolicy) {}));
  }
  return nullptr;
}

void WebKitViewEngine::armStallTimer() {
  const std::uint64_t serial = loadSerial_;
  std::weak_ptr<WebKitViewEngine*> weak = self_;
  DispatchQueue::main().after(URLRequest{}.timeoutInterval, [weak, serial] {
    auto alive = weak.lock();
    WebKitViewEngine* self = alive ? *alive : nullptr;
    if (!self || self->loadSerial_ != serial || !self->loading_ || self->committed_ ||
        self->failed_) {
      return;
    }
    // Reported here as timed out; WebKit's own report of the stop is quiet.
    const Navigation navigation = *self->loading_;
    self->failed_ = true;
    webkit_web_view_stop_loading(self->page_);
    self->reportFailure(navigation, true, WebError::withURLErrorCode(kURLErrorTimedOut));
  });
}

void WebKitViewEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED: {
      const char* uri = webkit_web_view_get_uri(self->page_);
      self->loading_ = self->decided_ ? *self->decided_
                                      : WebView::EngineAccess::nextNavigation(
                                            self->view_, uri ? uri : "", NavigationType::Other);
      self->decided_.reset();
      self->committed_ = false;
      self->failed_ = false;
      self->refusal_.reset();
      ++self->loadSerial_;
      self->holdLoad();
      self->armStallTimer();
      if (auto d = self->delegate()) d->didStartProvisionalNavigation(self->view_, *self->loading_);
      break;
    }
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED: {
      if (!self->loading_ || self->failed_) break;
      const char* uri = webkit_web_view_get_uri(self->page_);
      if (auto refused = substitutionOf(self->loading_->url, uri ? uri : "")) {
        self->failed_ = true;
        self->reportFailure(*self->loading_, true, *refused);
        break;
      }
      self->committed_ = true;
      WebView::EngineAccess::setURL(self->view_, uri ? uri : "");
      if (auto d = self->delegate()) d->didCommitNavigation(self->view_, *self->loading_);
      break;
    }
    case WEBKIT_LOAD_FINISHED: {
      const std::optional<Navigation> navigation = self->loading_;
      const bool failed = self->failed_;
      self->loading_.reset();
      self->committed_ = false;
      if (navigation && !failed) {
        if (auto d = self->delegate()) d->didFinishNavigation(self->view_, *navigation);
      }
      self->refreshSnapshot();
      self->releaseLoadIfIdle();
      break;
    }
  }
}

// Responses are answered here, never by WebKit's default, which would start
// a download into the player's folders: an attachment or a type WebKit
// cannot show is refused; any other response goes to the navigation
// delegate's response policy (shown when there is no delegate). A refused
// main-frame response ends its load as a failure with why.
void WebKitViewEngine::decideResponse(WebKitResponsePolicyDecision* decision) {
  WebKitPolicyDecision* base = WEBKIT_POLICY_DECISION(decision);
  const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  if (const std::optional<WebError> refusal = refusalOf(decision)) {
    if (mainFrame) refusal_ = refusal;
    webkit_policy_decision_ignore(base);
    return;
  }
  auto d = delegate();
  if (!d) {
    webkit_policy_decision_use(base);
    return;
  }
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const char* uri = webkit_uri_response_get_uri(response);
  NavigationResponse asked;
  asked.url = uri ? uri : "";
  asked.statusCode = static_cast<int>(webkit_uri_response_get_status_code(response));
  asked.forMainFrame = mainFrame;
  auto pending = std::make_shared<Decision>(base);
  ++undecided_;
  holdLoad();
  const std::uint64_t serial = loadSerial_;
  std::weak_ptr<WebKitViewEngine*> weak = self_;
  auto handler = onceHandler<NavigationResponsePolicy>(
      "WebView: the navigation response policy decision handler",
      [weak, pending, asked, serial](NavigationResponsePolicy policy) {
        const bool allow = policy == NavigationResponsePolicy::Allow;
        auto alive = weak.lock();
        WebKitViewEngine* engine = alive ? *alive : nullptr;
        if (engine) {
          --engine->undecided_;
          // WebKit reports the stop as a policy change: the load fails with
          // the refusal, not as cancelled.
          if (!allow && asked.forMainFrame && engine->loadSerial_ == serial) {
            engine->refusal_ = WebError::responseRefused(asked.statusCode);
          }
        }
        pending->answer(allow);
        if (engine) engine->releaseLoadIfIdle();
      });
  d->decidePolicyForNavigationResponse(view_, asked, std::move(handler));
}

gboolean WebKitViewEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar*,
                                        GError* error, gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  // One already reported (stalled) is not reported again.
  if (self->loading_ && !self->failed_) {
    self->failed_ = true;
    const bool provisional = event != WEBKIT_LOAD_COMMITTED;
    self->reportFailure(*self->loading_, provisional, self->failureOf(error));
  }
  return TRUE;  // no error page of WebKit's own
}

// What the delegate hears for WebKit's error. A stop by policy is -999 only
// when this engine asked for it (a redirect the app answered Cancel) or a
// newer navigation replaced the load; a response this engine refused gives
// the refusal; any other policy stop (a restricted port, an address WebKit
// cannot show) is a failure of its own.
WebError WebKitViewEngine::failureOf(const GError* error) const {
  if (error == nullptr || error->domain != WEBKIT_POLICY_ERROR) return webErrorOf(error);
  if (cancelledSerial_ == loadSerial_ || requested_ || decided_) {
    return WebError::withURLErrorCode(kURLErrorCancelled);
  }
  if (refusal_) return *refusal_;
  return {kWebKitErrorDomain, error->code, error->message ? error->message : ""};
}

void WebKitViewEngine::reportFailure(const Navigation& navigation, bool provisional,
                                     const WebError& error) {
  WebView::EngineAccess::setProgress(view_, 1.0);
  auto d = delegate();
  if (!d) return;
  if (provisional) {
    d->didFailProvisionalNavigation(view_, navigation, error);
  } else {
    d->didFailNavigation(view_, navigation, error);
  }
}

void WebKitViewEngine::onLoadingChanged(GObject*, GParamSpec*, gpointer data) {
  static_cast<WebKitViewEngine*>(data)->releaseLoadIfIdle();
}

void WebKitViewEngine::onProgress(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  WebView::EngineAccess::setProgress(self->view_,
                                     webkit_web_view_get_estimated_load_progress(self->page_));
}

void WebKitViewEngine::onTitle(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  const char* title = webkit_web_view_get_title(self->page_);
  WebView::EngineAccess::setTitle(self->view_, title ? title : "");
}

// Moves within the committed page (fragments, history.pushState).
void WebKitViewEngine::onURI(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  if (self->loading_ && !self->committed_) return;
  const char* uri = webkit_web_view_get_uri(self->page_);
  WebView::EngineAccess::setURL(self->view_, uri ? uri : "");
}

// --- script panels and messages ---------------------------------------------

gboolean WebKitViewEngine::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                          gpointer data) {
  auto* self = static_cast<WebKitViewEngine*>(data);
  self->releaseHoldsForPanel();
  auto panel = std::make_shared<Dialog>(dialog);
  const std::string message = webkit_script_dialog_get_message(dialog);
  auto ui = self->view_.uiDelegate().lock();
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: {
      auto done = onceHandler<>("WebView: the alert panel completion handler", [panel] {});
      if (ui) {
        ui->runJavaScriptAlertPanelWithMessage(self->view_, message, std::move(done));
      } else {
        done();
      }
      break;
    }
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: {
      auto done = onceHandler<bool>(
          "WebView: the confirm panel completion handler", [panel](bool confirmed) {
            webkit_script_dialog_confirm_set_confirmed(panel->dialog, confirmed);
          });
      if (ui) {
        ui->runJavaScriptConfirmPanelWithMessage(self->view_, message, std::move(done));
      } else {
        // Without a delegate a page may still be left; a confirm is refused.
        done(webkit_script_dialog_get_dialog_type(dialog) ==
             WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM);
      }
      break;
    }
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
      auto done = onceHandler<std::optional<std::string>>(
          "WebView: the text input panel completion handler",
          [panel](std::optional<std::string> text) {
            if (text) webkit_script_dialog_prompt_set_text(panel->dialog, text->c_str());
          });
      const char* initial = webkit_script_dialog_prompt_get_default_text(dialog);
      if (ui) {
        ui->runJavaScriptTextInputPanelWithPrompt(self->view_, message, initial ? initial : "",
                                                  std::move(done));
      } else {
        done(std::nullopt);
      }
      break;
    }
  }
  return TRUE;  // WebKit opens no window of its own
}

void WebKitViewEngine::onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                 gpointer data) {
  auto* route = static_cast<Route*>(data);
  WebKitViewEngine* self = route->engine;
  // The body arrives as JSON; key order is not kept.
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  keepContextOf(value);
  char* json = jsc_value_to_json(value, 0);
  ScriptMessage message;
  message.name = route->name;
  message.body = json::parse(json ? json : "null").value.value_or(Value());
  message.webView = &self->view_;
  g_free(json);
  // The handler may free the view (a screen that closes itself).
  std::weak_ptr<WebKitViewEngine*> weak = self->self_;
  if (auto controller = self->view_.configuration().userContentController) {
    controller->deliver(message);
  }
  if (auto alive = weak.lock(); alive && *alive) (*alive)->refreshSnapshot();
}

void WebKitViewEngine::evaluateJavaScript(const std::string& script,
                                          JavaScriptCompletion completion) {
  UI_ASSERT_MAIN_THREAD();
  if (!engineReady()) {
    // Runs once the engine has started; fails when it cannot.
    std::weak_ptr<WebKitViewEngine*> weak = self_;
    whenEngineStarted([weak, script, completion = std::move(completion)]() mutable {
      auto alive = weak.lock();
      if (alive && *alive && engineReady()) {
        (*alive)->evaluateJavaScript(script, std::move(completion));
      } else if (completion) {
        completion(std::nullopt, WebError{"WKErrorDomain", 4, "The web engine could not start"});
      }
    });
    return;
  }
  ensurePage();
  struct Call {
    std::weak_ptr<WebKitViewEngine*> engine;
    JavaScriptCompletion completion;
    std::shared_ptr<ActivityHold> hold;
  };
  auto* call = new Call{self_, std::move(completion), holdCall()};
  webkit_web_view_evaluate_javascript(
      page_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::optional<Value> answer;
        std::optional<WebError> failure;
        if (value) {
          keepContextOf(value);
          char* json = jsc_value_to_json(value, 0);
          answer = json::parse(json ? json : "null").value.value_or(Value());
          g_free(json);
          g_object_unref(value);
        } else {
          failure = WebError{"WKErrorDomain", 4,
                             error ? error->message : "A JavaScript exception occurred"};
        }
        if (error) g_error_free(error);
        auto alive = call->engine.lock();
        if (call->completion) call->completion(std::move(answer), std::move(failure));
        if (alive && *alive) (*alive)->refreshSnapshot();
      },
      call);
}

// --- input ----------------------------------------------------------------------

namespace {

guint32 eventTime() {
  return static_cast<guint32>(g_get_monotonic_time() / 1000);
}

guint keyvalOf(WebKey key) {
  switch (key) {
    case WebKey::Backspace:
      return GDK_KEY_BackSpace;
    case WebKey::Return:
      return GDK_KEY_Return;
    case WebKey::Tab:
      return GDK_KEY_Tab;
    case WebKey::Left:
      return GDK_KEY_Left;
    case WebKey::Right:
      return GDK_KEY_Right;
    case WebKey::Up:
      return GDK_KEY_Up;
    case WebKey::Down:
      return GDK_KEY_Down;
  }
  return GDK_KEY_VoidSymbol;
}

// The code points of UTF-8 text; an invalid sequence ends it.
std::vector<gunichar> codePointsOf(const std::string& text) {
  std::vector<gunichar> points;
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return points;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    points.push_back(g_utf8_get_char(p));
  }
  return points;
}

}  // namespace

// The page's own window, where GTK delivers its pointer and key events; null
// before the page exists.
GdkWindow* WebKitViewEngine::inputWindow() {
  if (!page_) return nullptr;
  return gtk_widget_get_window(GTK_WIDGET(page_));
}

// The off-screen window never gets the focus from a window manager: the page
// is given it (as a focus change of the page itself; the window's own
// handling of one would go to X for an off-screen window), so that it takes
// keys and shows a caret.
void WebKitViewEngine::focusPage() {
  GtkWidget* widget = GTK_WIDGET(page_);
  gtk_widget_grab_focus(widget);
  if (gtk_widget_has_focus(widget)) return;
  GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
  focus->focus_change.window = GDK_WINDOW(g_object_ref(inputWindow()));
  focus->focus_change.send_event = TRUE;
  focus->focus_change.in = TRUE;
  gtk_widget_send_focus_change(widget, focus);
  gdk_event_free(focus);
}

void WebKitViewEngine::sendButton(GdkEventType type, ui::Point point) {
  GdkWindow* target = inputWindow();
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(target));
  event->button.time = eventTime();
  event->button.x = point.x;
  event->button.y = point.y;
  event->button.x_root = point.x;
  event->button.y_root = point.y;
  event->button.button = 1;
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_widget_event(GTK_WIDGET(page_), event);
  gdk_event_free(event);
}

// A press and a release of the key with `keyval`, on the keyboard's key for
// it when the keymap has one (text outside the keymap comes by its value).
void WebKitViewEngine::sendKey(guint keyval) {
  GdkWindow* target = inputWindow();
  GdkDisplay* display = gdk_window_get_display(target);
  guint16 keycode = 0;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                        &count) &&
      count > 0) {
    keycode = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.time = eventTime();
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    event->key.string = g_strdup("");
    gdk_event_set_device(event, keyboard);
    gtk_widget_event(GTK_WIDGET(page_), event);
    gdk_event_free(event);
  }
}

bool WebKitViewEngine::tap(ui::Point point) {
  UI_ASSERT_MAIN_THREAD();
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  if (!inputWindow()) return false;
  focusPage();
  sendButton(GDK_BUTTON_PRESS, point);
  sendButton(GDK_BUTTON_RELEASE, point);
  refreshSnapshot();
  return true;
}

bool WebKitViewEngine::typeText(const std::string& text) {
  UI_ASSERT_MAIN_THREAD();
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  if (!inputWindow()) return false;
  const std::vector<gunichar> points = codePointsOf(text);
  if (points.empty()) return false;
  focusPage();
  for (gunichar c : points) sendKey(gdk_unicode_to_keyval(c));
  refreshSnapshot();
  return true;
}

bool WebKitViewEngine::pressKey(WebKey key) {
  UI_ASSERT_MAIN_THREAD();
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
  if (!inputWindow()) return false;
  focusPage();
  sendKey(keyvalOf(key));
  refreshSnapshot();
  return true;
}

}  // namespace

// --- start-up -----------------------------------------------------------------

namespace {

// A session-bus address nothing can listen at (a path below a file).
constexpr const char* kNoSessionBus = "unix:path=/dev/null/no-session-bus";

// Whether the environment names a session bus or the user's runtime
// directory has one, the places GLib looks before launching one.
bool hasSessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// The spare page's steps, one main-queue task each: the page, its window.
void makeSparePageLater(Seconds delay) {
  if (spare.ready || spare.making) return;
  spare.making = true;
  DispatchQueue::main().after(delay, [] {
    const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
    spare.content = webkit_user_content_manager_new();
    spare.page = newRelatedPage(spare.content);
    DispatchQueue::main().after(kSpareStepGap, [] {
      const Scheduler::OutsideCall webKit(OutsideCode::WebEngine);
      spare.window = newOffscreenWindow(spare.page);
      spare.settings = newPageSettings();
      gtk_widget_show_all(spare.window);
      spare.making = false;
      spare.ready = true;
    });
  });
}

// Where the anchor page is sent to start its web process; it refuses to go.
constexpr const char* kAnchorAddress = "data:,";
// How long the start waits at most for the web process to ask about that;
// then the engine counts as ready anyway.
constexpr guint kAnchorWaitMs = 10000;

// The start's state and what waits for its end.
enum class StartState { Off, Starting, Ready, Failed };
StartState startState = StartState::Off;
// GTK's part of the start waits until it is asked for (proceed(), or a page
// to show) and the display is ready.
bool gtkAsked = false;
bool displayReady = false;
bool gtkBegun = false;
std::string startProblem;
gint64 startBegan = 0;
std::vector<std::function<void()>> startWaiters;

double msSince(gint64 began) {
  return static_cast<double>(g_get_monotonic_time() - began) / 1000.0;
}

// The start has ended one way or the other: what waited runs in a later
// turn of GLib's loop (not inside WebKit's signal).
void endStart(StartState state, std::string problem = {}) {
  if (startState != StartState::Starting) return;
  startState = state;
  startProblem = std::move(problem);
  if (state == StartState::Ready) {
    logLine(stringf("WebKitEngine: ready %.1f ms after the start began", msSince(startBegan)));
    makeSparePageLater(kSpareAfterStart);
  } else {
    logLine("WebKitEngine: " + startProblem);
  }
  g_idle_add(
      [](gpointer) -> gboolean {
        std::vector<std::function<void()>> waiters = std::exchange(startWaiters, {});
        for (auto& waiter : waiters) waiter();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// The web process asked about the anchor's navigation: it runs.
gboolean refuseAnchorNavigation(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType, gpointer) {
  webkit_policy_decision_ignore(decision);
  endStart(StartState::Ready);
  return TRUE;
}

// The start's steps, one turn of GLib's loop each; the calls that cannot be
// split are timed and logged.
gboolean sendAnchor(gpointer) {
  const gint64 began = g_get_monotonic_time();
  {
    const Scheduler::OutsideCall webKit(OutsideCode::WebEngine, "the first load");
    webkit_web_view_load_uri(anchorPage, kAnchorAddress);
  }
  logLine(stringf("WebKitEngine: the first load took %.1f ms", msSince(began)));
  g_timeout_add(
      kAnchorWaitMs,
      [](gpointer) -> gboolean {
        endStart(StartState::Ready);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return G_SOURCE_REMOVE;
}

gboolean makeAnchorPage(gpointer) {
  const gint64 began = g_get_monotonic_time();
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine, "the first web view");
  sharedContext = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(sharedContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  g_signal_connect(sharedContext, "download-started", G_CALLBACK(refuseDownload), nullptr);
  anchorPage = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedContext, nullptr)));
  WebKitSettings* settings = newPageSettings();
  webkit_web_view_set_settings(anchorPage, settings);
  g_object_unref(settings);
  g_signal_connect(anchorPage, "decide-policy", G_CALLBACK(refuseAnchorNavigation), nullptr);
  logLine(stringf("WebKitEngine: the first web view took %.1f ms", msSince(began)));
  g_idle_add(sendAnchor, nullptr);
  return G_SOURCE_REMOVE;
}

gboolean initGtk(gpointer) {
  const gint64 began = g_get_monotonic_time();
  // gtk_init would end the process without a display.
  bool opened = false;
  {
    const Scheduler::OutsideCall webKit(OutsideCode::WebEngine, "gtk_init_check");
    opened = gtk_init_check(nullptr, nullptr);
  }
  logLine(stringf("WebKitEngine: gtk_init_check took %.1f ms", msSince(began)));
  if (!opened) {
    endStart(StartState::Failed, "GTK cannot open the display");
  } else {
    g_idle_add(makeAnchorPage, nullptr);
  }
  return G_SOURCE_REMOVE;
}

// GTK's part, once both asked for and possible.
void beginGtkWhenDue() {
  if (gtkBegun || !gtkAsked || !displayReady || startState != StartState::Starting) return;
  gtkBegun = true;
  g_idle_add(initGtk, nullptr);
}

// Xvfb wrote its display number, or closed the pipe without one.
gboolean onDisplayReady(gint fd, GIOCondition, gpointer) {
  if (VirtualDisplay::readReady(fd)) {
    logLine(stringf("WebKitEngine: Xvfb ready %.1f ms after the start began", msSince(startBegan)));
    displayReady = true;
    beginGtkWhenDue();
  } else {
    endStart(StartState::Failed, "no X display is set and Xvfb did not start");
  }
  return G_SOURCE_REMOVE;
}

// Xvfb wrote something: into the log.
gboolean onDisplayOutput(gint, GIOCondition, gpointer display) {
  return static_cast<VirtualDisplay*>(display)->relayOutput() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

std::string beginEngine() {
  startBegan = g_get_monotonic_time();
  static VirtualDisplay display;
  int readyPipe = -1;
  const char* existing = std::getenv("DISPLAY");
  if (existing == nullptr || *existing == '\0') {
    readyPipe = display.begin();
    if (readyPipe < 0) return "no X display is set and Xvfb could not be started";
    ::setenv("DISPLAY", display.display().c_str(), 1);
    // Nor a settings daemon: settings stay in memory, and the media
    // library's plug-in registry goes to the sandbox; neither writes into
    // the home folder of a machine without a desktop.
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    ::setenv("GST_REGISTRY", (Sandbox::directory() / "gstreamer-registry.bin").string().c_str(), 0);
  }
  // Without a desktop session (a display of our own, or one given without a
  // session) there is no session bus. GLib would look for one by forking
  // this process to run dbus-launch each time GTK or WebKit asks, inside
  // gtk_init and the first web view's creation; an address where nothing
  // listens fails at once instead, with the same outcome: no bus.
  if (!hasSessionBusAddress()) ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
  // Mesa's shader cache goes to the sandbox, not the home folder, in a folder
  // made owner-only first, whatever modes Mesa gives what it puts there;
  // unless the game chose a cache itself (the variable is the process's:
  // the game's own GL reads it too).
  if (const char* cache = std::getenv("MESA_SHADER_CACHE_DIR");
      cache == nullptr || *cache == '\0') {
    const std::filesystem::path shaderCache = Sandbox::directory() / "mesa-cache";
    FileManager::createDirectory(shaderCache, 0700);
    std::error_code ignored;
    std::filesystem::permissions(shaderCache, std::filesystem::perms::owner_all, ignored);
    ::setenv("MESA_SHADER_CACHE_DIR", shaderCache.string().c_str(), 1);
  }
  startState = StartState::Starting;
  Scheduler::shared().setMainThreadPump(
      [] { return g_main_context_iteration(nullptr, FALSE) == TRUE; });
  WebView::useEngine([](WebView& view) { return std::make_unique<WebKitViewEngine>(view); });
  if (readyPipe >= 0) {
    g_unix_fd_add(readyPipe, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                  onDisplayReady, nullptr);
    if (display.outputFd() >= 0) {
      g_unix_fd_add(display.outputFd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                    onDisplayOutput, &display);
    }
  } else {
    displayReady = true;
  }
  return {};
}

void whenEngineStarted(std::function<void()> done) {
  gtkAsked = true;
  beginGtkWhenDue();
  if (startState == StartState::Starting) {
    startWaiters.push_back(std::move(done));
  } else {
    DispatchQueue::main().async(std::move(done));
  }
}

bool engineReady() {
  return startState == StartState::Ready;
}

}  // namespace

std::string WebKitEngine::begin() {
  UI_ASSERT_MAIN_THREAD();
  const Scheduler::OutsideCall webKit(OutsideCode::WebEngine, "the engine's begin");
  static const std::string problem = beginEngine();
  if (!problem.empty()) logLine("WebKitEngine: " + problem);
  return problem;
}

void WebKitEngine::proceed() {
  UI_ASSERT_MAIN_THREAD();
  gtkAsked = true;
  beginGtkWhenDue();
}

std::string WebKitEngine::start() {
  if (std::string problem = begin(); !problem.empty()) return problem;
  proceed();
  while (startState == StartState::Starting) g_main_context_iteration(nullptr, TRUE);
  return startState == StartState::Ready ? std::string() : startProblem;
}

bool WebKitEngine::isRunning() {
  return startState == StartState::Ready;
}

bool WebKitEngine::isStarting() {
  return startState == StartState::Starting;
}

}  // namespace platform::web
