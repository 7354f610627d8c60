// A HostFacade that records each call ("name args") instead of reaching the
// SDK, with a settable user id and bind information.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_app/host_facade.h"

namespace host_test {

// Stands in for the SDK facade in tests. Each overridden call appends one text line to calls, the
// method name followed by its arguments, so a test can compare the exact sequence a screen
// produced. Queries answer from fields a test can set (uid, bindInfo, guest) or from fixed values,
// and userID and isUserGuest answer without recording a line. Completions, orders and roles handed
// in are kept in the last… fields, so a test can inspect them or call a completion itself to drive
// the screen's callback code.
class FacadeSpy : public host::HostFacade {
 public:
  // Recorded lines in call order. A weak callback argument is written as screen when it can be
  // locked and as null otherwise.
  std::vector<std::string> calls;
  // Returned by userID. It stays nullopt unless a test sets it, and the needs-a-user tests rely on
  // that state.
  std::optional<std::string> uid;
  platform::Dictionary bindInfo;
  bool guest = true;
  // Each last… member holds only the most recent value passed in, and the next call of the same
  // method replaces it.
  sdk::VirnelLoginKit::ShareCompletion lastShareCompletion;
  sdk::VirnelLoginKit::TaskEventCompletion lastTaskEventCompletion;
  sdk::VirnelLoginKit::TaskCenterEvent lastTaskCenterEvent;
  std::optional<sdk::VirnelOrderInfo> lastOrder;
  std::optional<sdk::VirnelRoleInfo> lastRole;

  // Drops only the recorded lines. uid, bindInfo, guest and the stored completions and structures
  // are kept.
  void clear() { calls.clear(); }

  void initSDKWithProductCode(const std::string& code,
                              std::weak_ptr<sdk::VirnelInitCallback>) override {
    calls.push_back("initSDKWithProductCode " + code);
  }
  // The bool goes through add, so it is written as 1 or 0.
  void guestBingTipDisable(bool d) override { add("guestBingTipDisable", d); }
  void configFireBase() override { calls.push_back("configFireBase"); }
  std::string getDeviceID() override {
    calls.push_back("getDeviceID");
    // Fixed answers, so the lines and results never depend on a real device id or address.
    return "device";
  }
  platform::Dictionary getNationCode() override {
    calls.push_back("getNationCode");
    return {{"ip", "0.0.0.0"}};
  }
  void applicationRegisterForRemoteNotificationsWithDeviceToken(
      const platform::Bytes& token) override {
    // The token is written with platform::Value's description, the same formatting a test uses to
    // build its expected line.
    calls.push_back("applicationRegisterForRemoteNotificationsWithDeviceToken " +
                    platform::Value(token).description());
  }
  void applicationdidFailToRegisterForRemoteNotifications() override {
    calls.push_back("applicationdidFailToRegisterForRemoteNotifications");
  }
  void openURL(const std::string& url, const platform::Dictionary&) override {
    calls.push_back("openURL " + url);
  }
  void openURL(const std::string& url, const std::string& source, const platform::Value&) override {
    // The two openURL overloads can be told apart in the log by whether a source follows the URL.
    calls.push_back("openURL " + url + " " + source);
  }
  void setFunctionLoginCallback(std::weak_ptr<sdk::VirnelLoginCallback> c) override {
    // Locking the weak pointer only checks whether the registered callback is still alive. The
    // temporary shared_ptr is dropped at once, so the spy keeps no reference.
    calls.push_back(std::string("setFunctionLoginCallback ") + (c.lock() ? "screen" : "null"));
  }
  void setFunctionBuyCallback(std::weak_ptr<sdk::VirnelBuyCallback> c) override {
    calls.push_back(std::string("setFunctionBuyCallback ") + (c.lock() ? "screen" : "null"));
  }
  void loginWithMenuShow(bool menu) override { add("loginWithMenuShow", menu); }
  void logout() override { calls.push_back("logout"); }
  std::optional<std::string> userID() override { return uid; }
  void IAPWithParameter(const sdk::VirnelOrderInfo& info) override {
    lastOrder = info;
    calls.push_back("IAPWithParameter " + info.productId.value_or("<none>"));
  }
  void adjTrackEventWithToken(const std::string& token) override {
    calls.push_back("adjTrackEventWithToken " + token);
  }
  // The numeric value is not recorded, so tests can check only the event name.
  void logEvent(const std::string& name, double) override { calls.push_back("logEvent " + name); }
  void logEventWithName(const std::string& name) override {
    calls.push_back("logEventWithName " + name);
  }
  void enterUserCenter() override { calls.push_back("enterUserCenter"); }
  void restoreNonConsumptionProducts(std::weak_ptr<sdk::VirnelRestoreCallback> c) override {
    calls.push_back(std::string("restoreNonConsumptionProducts ") + (c.lock() ? "screen" : "null"));
  }
  void showFloatButtonIsLeft(bool left, double y) override {
    // left is written as 1 or 0 and y is cut to an integer, so a y of 160.7 would appear as 160.
    calls.push_back("showFloatButtonIsLeft " + std::to_string(left) + " " +
                    std::to_string(static_cast<int>(y)));
  }
  void dismissMenu() override { calls.push_back("dismissMenu"); }
  void fastlyStartGame() override { calls.push_back("fastlyStartGame"); }
  void findProductInfoWithProductIds(const std::vector<std::string>& ids,
                                     std::weak_ptr<sdk::QelProductInfoCallback> d) override {
    std::string text = "findProductInfoWithProductIds";
    for (const auto& id : ids) text += " " + id;
    calls.push_back(text + (d.lock() ? " screen" : " null"));
  }
  void fbSharePhoto(std::shared_ptr<const platform::ui::Image> image, const std::string& caption,
                    const std::string& tag, sdk::VirnelLoginKit::ShareCompletion c) override {
    // The completion is moved into lastShareCompletion so a test can call it later with a result
    // of its choosing.
    lastShareCompletion = std::move(c);
    calls.push_back(std::string("fbSharePhoto ") + (image ? "image " : "null ") + caption + " " +
                    tag);
  }
  void accountDeletion() override { calls.push_back("accountDeletion"); }
  void showGameNoticeToUser(const platform::Dictionary& d) override {
    calls.push_back("showGameNoticeToUser " + platform::Value(d).description());
  }
  void showGameTaskCenterAccountID(const std::string& a, const std::string& s,
                                   const std::string& type,
                                   sdk::VirnelLoginKit::TaskCenterEvent e) override {
    lastTaskCenterEvent = std::move(e);
    calls.push_back("showGameTaskCenterAccountID '" + a + "' '" + s + "' " + type);
  }
  platform::Dictionary getUserBindInfo() override {
    calls.push_back("getUserBindInfo");
    return bindInfo;
  }
  // guest starts as true. Setting it to false lets a test take the non-guest login path.
  bool isUserGuest() override { return guest; }
  void setGameRoleInfo(const sdk::VirnelRoleInfo& role) override {
    lastRole = role;
    calls.push_back("setGameRoleInfo " + role.game_role_id);
  }
  void logTaskEvent(const std::string& name, const std::string& value,
                    sdk::VirnelLoginKit::TaskEventCompletion c) override {
    lastTaskEventCompletion = std::move(c);
    calls.push_back("logTaskEvent " + name + " " + value);
  }
  void trackPurchaseEvent(const std::string& id, float, const std::string& currency,
                          const platform::Dictionary& params) override {
    calls.push_back("trackPurchaseEvent " + id + " " + currency + " " +
                    platform::Value(params).description());
  }
  void logTurorialComplete() override { calls.push_back("logTurorialComplete"); }
  void bindAccountType(long long type) override { add("bindAccountType", type); }
  void unbindAccount(long long type) override { add("unbindAccount", type); }
  void eventChecker(bool success, const std::string& slug,
                    std::optional<platform::Dictionary> extra) override {
    // The extra dictionary is appended only when present, so a call without extras ends at the
    // slug.
    calls.push_back("eventChecker " + std::to_string(success) + " " + slug +
                    (extra ? " " + platform::Value(*extra).description() : ""));
  }

 private:
  // Shared formatter for integer and bool arguments. A bool converts to 1 or 0.
  void add(const std::string& name, long long value) {
    calls.push_back(name + " " + std::to_string(value));
  }
};

}  // namespace host_test
