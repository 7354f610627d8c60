// HostFacade: the SDK operations the host test app calls, in one seam. The
// default object forwards each one to VirnelLoginKit; tests put a recording
// object in its place (setShared) to see which call each button makes.
// Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/include/virnel_order_info.h"
#include "sdk/include/virnel_role_info.h"

namespace host {

// Every operation is virtual, so a subclass installed with setShared can replace the forwarding
// bodies one by one; each method's name and arguments mirror the VirnelLoginKit function it
// forwards to.
class HostFacade {
 public:
  // Virtual, so a subclass is destroyed correctly when it is held and released through a
  // HostFacade pointer.
  virtual ~HostFacade() = default;

  // The object the host's screens call (the forwarding one unless replaced).
  static HostFacade& shared();
  // Replaces it (null: back to forwarding).
  static void setShared(std::shared_ptr<HostFacade> facade);

  // ---- start-up and the application delegate's events ----
  virtual void initSDKWithProductCode(const std::string& productCode,
                                      std::weak_ptr<sdk::VirnelInitCallback> callback);
  virtual void guestBingTipDisable(bool disable);
  virtual void configFireBase();
  virtual std::string getDeviceID();
  virtual platform::Dictionary getNationCode();
  virtual void applicationRegisterForRemoteNotificationsWithDeviceToken(
      const platform::Bytes& token);
  virtual void applicationdidFailToRegisterForRemoteNotifications();
  // There are two overloads for the two ways an application delegate receives a URL to open: with
  // an options dictionary, or with a source application and an annotation. Both reach the SDK's
  // application() entry.
  virtual void openURL(const std::string& url, const platform::Dictionary& options);
  virtual void openURL(const std::string& url, const std::string& sourceApplication,
                       const platform::Value& annotation);

  // ---- the test screens ----
  virtual void setFunctionLoginCallback(std::weak_ptr<sdk::VirnelLoginCallback> callback);
  virtual void setFunctionBuyCallback(std::weak_ptr<sdk::VirnelBuyCallback> callback);
  virtual void loginWithMenuShow(bool menu);
  virtual void logout();
  virtual std::optional<std::string> userID();
  virtual void IAPWithParameter(const sdk::VirnelOrderInfo& info);
  virtual void adjTrackEventWithToken(const std::string& token);
  // The forwarding bodies of logEvent and logEventWithName send no extra parameters; they pass
  // std::nullopt in that place.
  virtual void logEvent(const std::string& name, double valueToSum);
  virtual void logEventWithName(const std::string& name);
  virtual void enterUserCenter();
  // The restore callback is also held weakly, so the caller keeps it alive until the restore
  // reports back.
  virtual void restoreNonConsumptionProducts(std::weak_ptr<sdk::VirnelRestoreCallback> callback);
  virtual void showFloatButtonIsLeft(bool left, double buttonOriginalY);
  virtual void dismissMenu();
  virtual void fastlyStartGame();
  virtual void findProductInfoWithProductIds(const std::vector<std::string>& productIds,
                                             std::weak_ptr<sdk::QelProductInfoCallback> delegate);
  virtual void fbSharePhoto(std::shared_ptr<const platform::ui::Image> image,
                            const std::string& caption, const std::string& tag,
                            sdk::VirnelLoginKit::ShareCompletion completion);
  virtual void accountDeletion();
  virtual void showGameNoticeToUser(const platform::Dictionary& dict);
  virtual void showGameTaskCenterAccountID(const std::string& accountID,
                                           const std::string& serverID,
                                           const std::string& redirectType,
                                           sdk::VirnelLoginKit::TaskCenterEvent handleEvent);
  virtual platform::Dictionary getUserBindInfo();
  virtual bool isUserGuest();
  virtual void setGameRoleInfo(const sdk::VirnelRoleInfo& role);
  // value is a plain string here; the forwarding body wraps it in a platform::Value before it
  // calls the SDK.
  virtual void logTaskEvent(const std::string& name, const std::string& value,
                            sdk::VirnelLoginKit::TaskEventCompletion completion);
  virtual void trackPurchaseEvent(const std::string& purchaseId, float amount,
                                  const std::string& currency, const platform::Dictionary& params);
  virtual void logTurorialComplete();
  // The account-type numbers for binding and unbinding are the SDK's own, and they pass through
  // unchanged.
  virtual void bindAccountType(long long type);
  virtual void unbindAccount(long long type);
  // extraParams may be absent; it is then forwarded as std::nullopt.
  virtual void eventChecker(bool success, const std::string& slug,
                            std::optional<platform::Dictionary> extraParams);
};

}  // namespace host
