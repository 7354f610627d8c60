// VirnelLoginKit: the SDK's public facade, the one class the game calls.
// It holds the start-up entries (initialisation with the product code, push
// registration and token delivery, the tracking question), the registration
// of the game's callback objects, the account and session operations, the
// role report, the forwarding of opened URLs, and the event forwarding to
// the attribution and analytics services. The delegate roles the platform
// asks for (notification centre, Firebase messaging) are played by an
// internal adapter of the SDK.
//
// Threads: call the class operations on the main thread; they run on the
// caller's thread. The game hears back through its callback objects on the
// threads their headers give (virnel_login_callback.h and the others).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/foundation/value.h"
#include "sdk/include/qel_product_info_callback.h"
#include "sdk/include/virnel_buy_callback.h"
#include "sdk/include/virnel_init_callback.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/include/virnel_net_result.h"
#include "sdk/include/virnel_order_info.h"
#include "sdk/include/virnel_restore_callback.h"
#include "sdk/include/virnel_role_info.h"

namespace platform::ui {
class Window;
class Image;
}  // namespace platform::ui

namespace sdk {

// Told of a changed attribution (Adjust).
using AttributionCompletion = std::function<void(const platform::Dictionary& attribution)>;

class VirnelLoginKit {
 public:
  // The facade singleton, created once (thread-safe).
  static VirnelLoginKit& defaultManager();
  // Has the application's entry point wire the SDK at load (before the
  // launch): the host calls it once, on the main thread, before
  // platform::ApplicationMain and before the program starts any thread of
  // its own (it sets environment variables, which other threads may read).
  //
  // Choose the sandbox first (platform::Sandbox::configureFromArguments for
  // "--sandbox DIR", or SDK_SANDBOX_DIR): this call resolves it and puts the
  // web engine's caches there. A sandbox chosen afterwards still holds the
  // SDK's state from then on, but the caches stay in the earlier one (a log
  // line says so).
  //
  // It starts the web engine (WebKitGTK) unless the program chose a page
  // engine itself (platform::web::WebView::useEngine), and for that changes
  // the process:
  // - without DISPLAY: starts Xvfb (its output goes to the SDK's log; it is
  //   stopped when the process ends) and sets DISPLAY, and, when they are not
  //   set, GSETTINGS_BACKEND=memory and GST_REGISTRY=<sandbox>/gstreamer-registry.bin;
  // - without a session bus (DBUS_SESSION_BUS_ADDRESS unset and none in
  //   XDG_RUNTIME_DIR), display or not: sets DBUS_SESSION_BUS_ADDRESS to an
  //   address where nothing listens (no bus is launched);
  // - MESA_SHADER_CACHE_DIR=<sandbox>/mesa-cache, only when the game has not
  //   set it;
  // - from then on the main loop also runs GLib's default main context on the
  //   main thread.
  static void prepareForLaunch();

  // Starts the SDK with the game's product code; `callback` is held weakly
  // and told of every init success. Push registration starts when the host's
  // Info.plist "RegisterRemoteNotification" is true; otherwise an empty push
  // token is delivered 0.2 s later.
  static void initSDKWithProductCode(const std::string& productCode,
                                     std::weak_ptr<VirnelInitCallback> callback);
  // Push permission (options 7) and remote-notification registration; does
  // nothing below system 10.
  static void registNotifications();
  // The raw token from the application delegate: rendered as 64 lower-case
  // hexadecimal characters (system 13 and later) and delivered.
  static void applicationRegisterForRemoteNotificationsWithDeviceToken(
      const platform::Value& deviceToken);
  static void applicationRegisterForRemoteNotificationsWithDeviceToken(
      const platform::Bytes& deviceToken);
  // Registration failed: delivers the empty token.
  static void applicationdidFailToRegisterForRemoteNotifications();
  // The game asks the tracking question itself (style "appTrackingAuthorization" false).
  static void requestTrackingAuthorization();
  static bool isInitialized();
  // The quick start: logs in without a screen (the last session re-validated,
  // else a guest); before the first init success it is remembered and runs
  // once right after it.
  static void fastlyStartGame();

  // ---- the game's callback objects (held weakly) -----------------------------------
  static void setFunctionCallback(std::weak_ptr<VirnelInitCallback> callback);
  static void setFunctionLoginCallback(std::weak_ptr<VirnelLoginCallback> callback);
  static void setFunctionBuyCallback(std::weak_ptr<VirnelBuyCallback> callback);

  // ---- account and session ----------------------------------------------------------
  // Logged in: the login is announced again at once, on the caller's thread.
  // Otherwise the consent or the login screen; `menu` shows the floating
  // button after the login.
  static void loginWithMenuShow(bool menu);
  // Ends the session; the login callback's gameLogoutComplete is called
  // before this returns (userLogout is not called).
  static void logout();
  static void bindAccountType(long long type);
  static void unbindAccount(long long type);
  // {"USERCENTER_TYPE_EMAIl": bound to an e-mail address}; empty before login.
  static platform::Dictionary getUserBindInfo();
  static void bandAccount();
  static void accountDeletion();
  // The player's user id; absent before login.
  static std::optional<std::string> userID();
  // "" before login.
  static std::string getUserAccount();
  // The account's user token; "" before login.
  static std::string getUserToken();
  static bool isNewUser();
  static bool isUserGuest();
  static std::string getDeviceID();
  // Where the player is, as far as the SDK knows:
  //   "countryCode"   the device locale's country (absent when the locale
  //                   names no region);
  //   "ip"            the address the account service saw at the last init
  //                   success ("0.0.0.0" before one);
  //   "ipCountryCode" the country the account service gave for that address
  //                   ("" before an init success).
  static platform::Dictionary getNationCode();
  // The current account's "u_stpping" as a flag.
  static bool userStopping();
  // The channel id of the SDK's configuration.
  static std::string channelCode();

  // ---- screens ----------------------------------------------------------------
  // The user centre (nothing before login).
  static void enterUserCenter();
  static void showFloatButtonIsLeft(bool left, double buttonOriginalY);
  static void dismissMenu();

  // ---- switches ---------------------------------------------------------------
  // The login screen's automatic login (default on).
  static void setNeedAutoLogin(bool on);
  static void setNeedShowUid(bool on);
  // User defaults "IgoreGuestTip" := flag.
  static void guestBingTipDisable(bool disable);
  // No guest-binding tip after a purchase while set.
  static void guestBindTipDisableAfterOrder(bool disable);
  // Kept for games that call them; they change nothing.
  static void setUserCenterTextIsHidden(bool hidden);
  static void setBindAccountTextIsHidden(bool hidden);
  // A non-empty text is kept as the account-deletion tip (user defaults
  // "accountDeletionTip"); anything else is ignored.
  static void configAccountDeletionTipContent(const std::optional<std::string>& content);

  // ---- role ---------------------------------------------------------------------
  // Reports the game's role (with a player logged in) and keeps it for the
  // next purchase.
  static void setGameRoleInfo(const VirnelRoleInfo& role);

  // ---- task events ----------------------------------------------------------------
  // Answer to a task event: "success" and true when the gateway accepted it;
  // otherwise the gateway's "message" (or "") and false, or the transport's
  // message and false when no usable reply came. `result` tells how the
  // request went on the wire.
  using TaskEventCompletion =
      std::function<void(const std::string& message, bool success, const VirnelNetResult& result)>;
  // Reports a task event of the logged-in player to the task centre. Before
  // login, or with an empty `eventName`, it only logs and `completeResults`
  // is never called. A null `eventValue` is sent as ""; any other value as
  // it is (a number stays a number). `completeResults` may be empty; it runs
  // on the main queue.
  static void logTaskEvent(const std::string& eventName, const platform::Value& eventValue,
                           TaskEventCompletion completeResults);

  // ---- sharing --------------------------------------------------------------------
  // The answer to a Facebook share: the result or error text (null when
  // there is none) and the status: 0 shared, 1 failed, 2 cancelled.
  using ShareCompletion = std::function<void(const platform::Value& result, int status)>;
  // Opens the account service's share page of the logged-in player in the
  // browser (nothing before login); an absent or empty id is sent as "1".
  static void shareWith(const std::optional<std::string>& serverId,
                        const std::optional<std::string>& roleId);
  // Kept for the game's own use; nothing reads them.
  static void setFBShareServerId(const std::string& serverId, const std::string& roleId);
  // Facebook share of a photo (see virnel_share_image.h for the image type).
  // A tag that is a non-empty text becomes the hashtag ("#" added when
  // missing). A null image only logs; `completeWithResults` is then never
  // called. The dialog is native; a native failure with code 202 is retried
  // once in the browser before the game hears of it. Main thread; the answer
  // comes on the thread the sharing client answers on (the main thread).
  static void fbSharePhoto(std::shared_ptr<const platform::ui::Image> image,
                           const std::optional<std::string>& caption,
                           const std::optional<std::string>& tag,
                           ShareCompletion completeWithResults);
  // As fbSharePhoto with the photo's web address, which must start with
  // "http" (otherwise it only logs).
  static void fbShareUrlPhoto(const std::optional<std::string>& imageUrl,
                              const std::optional<std::string>& caption,
                              const std::optional<std::string>& tag,
                              ShareCompletion completeWithResults);
  // Facebook share of a link with an optional quote.
  static void fbShareUrl(const std::string& url, const std::optional<std::string>& quote,
                         const std::optional<std::string>& tag,
                         ShareCompletion completeWithResults);

  // ---- purchases ------------------------------------------------------------------
  // Buys the order's product: the SDK creates the server order, pays through
  // the store and keeps the receipt until the account service accepts it.
  // The outcome reaches the buy callback (setFunctionBuyCallback). Main
  // thread.
  static void IAPWithParameter(const VirnelOrderInfo& info);
  // Restores the player's earlier non-consumable purchases and
  // subscriptions. Needs a logged-in player (otherwise it only logs and the
  // callback is never called). The answer reaches `callback` on the main
  // queue: restoreSuccess with each restored product id once, or
  // restoreFail ("No product can restore", "Restore fail"). Main thread.
  static void restoreNonConsumptionProducts(std::weak_ptr<VirnelRestoreCallback> callback);
  // Looks up the store's products (no login needed). Every look-up is
  // answered once on the main queue: findProductInfoSuccess with the known
  // products (unknown ids are left out; price and total are the price text,
  // the currency symbol is in `extras_params`), or findProductInfoFail
  // ("NoProductFound" from the text table, or the store's error). Main thread.
  static void findProductInfoWithProductIds(const std::vector<std::string>& productIds,
                                            std::weak_ptr<QelProductInfoCallback> delegate);
  // A purchase the store completed is announced once. If the process ends
  // after the store finished the transaction but before purchaseDone
  // reached the game, that one callback is lost; the receipt is kept and
  // credited all the same.

  // ---- notices and the task centre ----------------------------------------------
  // Asks the gateway for the game's pop-up notice with `dict` as its query
  // and shows it when there is one (no login needed). Main thread.
  static void showGameNoticeToUser(const platform::Dictionary& dict);
  // Receives the body of each script message of the task-centre page.
  using TaskCenterEvent = std::function<void(const platform::Value& body)>;
  // Opens the task-centre page of the logged-in player (before login it
  // only logs). An absent id is left out of the page's address; an empty
  // `redirectType` opens "reward". Main thread.
  static void showGameTaskCenterAccountID(const std::optional<std::string>& accountID,
                                          const std::optional<std::string>& serverID,
                                          const std::string& redirectType,
                                          TaskCenterEvent handleEvent);

  // ---- application events -------------------------------------------------------
  // The orientation mask of `supportedInterfaceOrientationsForWindow` (the
  // game's application delegate forwards the question). From the first call
  // on, the SDK's screens follow the "interfaceOrientation" setting: while an
  // SDK screen is shown, 2 answers portrait and 1 both landscapes; otherwise
  // the project's own mask. Main thread.
  static long long application(platform::Application& application,
                               const platform::ui::Window* supportedInterfaceOrientationsForWindow);
  static void application(platform::Application& application, const std::string& openURL,
                          const platform::Dictionary& options);
  static void application(platform::Application& application, const std::string& openURL,
                          const std::string& sourceApplication, const platform::Value& annotation);

  // ---- events to the attribution and analytics services --------------------------
  // Each forwards to EventForwarding (see event_forwarding.h); the generic
  // and purchase events go through the event switchboard made at init.
  static void eventChecker(bool success, const std::string& slug,
                           std::optional<platform::Dictionary> extraParams);
  static void logEventWithName(const std::string& name,
                               const std::optional<platform::Dictionary>& andWithParam);
  static void logGetVirualCurrencyWithCurrencyName(
      const std::optional<std::string>& name, const std::optional<platform::Value>& andWithValue);
  static void logLevelUpWithLevel(const std::optional<platform::Value>& level,
                                  const std::optional<std::string>& andWithCharacter);
  static void logJoinGroupWithGroupId(const std::optional<std::string>& groupId);
  static void logSpendVirtualCurrencyWithItemName(
      const std::optional<std::string>& itemName,
      const std::optional<std::string>& andWithVirtualCurrencyName,
      const std::optional<platform::Value>& andWithValue);
  static void logTutorialBegin();
  static void logTurorialComplete();
  // Firebase set-up, with the facade singleton as messaging delegate.
  static void configFireBase();
  static void logEvent(const std::optional<std::string>& name, double valueToSum,
                       const std::optional<platform::Dictionary>& parameters);
  static void logCompleteTutorialEvent(const std::optional<std::string>& content,
                                       const std::optional<std::string>& contentId, bool success);
  static void logAchieveLevelEvent(const std::optional<std::string>& level);
  static void logUnlockAchievementEvent(const std::optional<std::string>& description,
                                        const std::optional<std::string>& type);
  static void logInitiateCheckoutEvent(const std::optional<std::string>& content,
                                       const std::optional<std::string>& contentId,
                                       const std::optional<std::string>& contentType,
                                       long long numItems, bool paymentInfoAvailable,
                                       const std::optional<std::string>& currency,
                                       double valueToSum);
  static void logPurchase(double amount, const std::string& currency,
                          const std::optional<platform::Dictionary>& parameters);
  static void afTrackEvent(const std::string& name, const platform::Dictionary& withValues);
  static void setAppsFlyerDevKey(const std::string& devKey, const std::string& appleAppID,
                                 bool useReceiptValidationSandbox,
                                 const std::optional<std::string>& currencyType);
  // `attributionChanged` runs on the Adjust client's queue.
  static void adjInitWithAppToken(int environment, AttributionCompletion attributionChanged);
  static void adjTrackEventWithToken(const std::string& token);
  static void adjLoginSuccess(const std::string& token);
  static void adjFinishBeginnerGuide(const std::string& token);
  static void adjCreateRoleDone(const std::string& token);
  static void adjPurchaseFinish(const std::string& token, float revenue,
                                const std::string& currency,
                                const std::optional<platform::Dictionary>& extraParameters);
  static void adjustRegisterCompleted(const std::string& token);
  static void trackEvent(const std::string& key,
                         const std::optional<platform::Dictionary>& andWithParam);
  static void trackPurchaseEvent(const std::string& purchaseId, float purchaseAmount,
                                 const std::string& currency,
                                 const std::optional<platform::Dictionary>& andWithParam);

  // The text a token becomes (empty when it is not usable).
  static std::string deviceTokenText(const platform::Value& deviceToken);

  // Delivers a push token (possibly empty): opens the product gate, and
  // stores and uploads a new non-empty token when the host asks for push.
  void setDeviceToken(const std::string& token);
  std::string deviceToken() const;
  std::string productCode() const;

  // A remote notification: logged; the handler is told there was no new data.
  void application(platform::Application& application,
                   const platform::Dictionary& didReceiveRemoteNotification,
                   std::function<void(platform::BackgroundFetchResult)> fetchCompletionHandler);

  VirnelLoginKit(const VirnelLoginKit&) = delete;
  VirnelLoginKit& operator=(const VirnelLoginKit&) = delete;
  ~VirnelLoginKit();

 private:
  VirnelLoginKit();
  static std::shared_ptr<VirnelLoginKit> sharedPointer();

  // The answer block of the photo shares (link false) or of the link share.
  friend class ShareDialogAnswers;
  static ShareCompletion shareBlock(bool link);
  static void setShareBlock(bool link, ShareCompletion block);

  // What the SDK keeps for the game between calls (defined inside the SDK).
  struct State;
  State& state() const;

  mutable std::mutex mutex_;
  std::string deviceToken_;
  std::string productCode_;
  std::unique_ptr<State> state_;
};

}  // namespace sdk
