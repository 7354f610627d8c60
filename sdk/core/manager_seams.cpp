/*
 * Builds the default hand-overs that ManagerSeams starts with and returns to. Each default logs
 * one line and records its name and arguments in SeamRecorder. The four flag lambdas share one
 * ViewToolsFlags object, so a getter returns what its setter last stored. shared() creates a
 * single heap instance on first use. reset() overwrites that instance's functions with a fresh
 * set, which includes a new flags object.
 */
#include "sdk/core/manager_seams.h"

#include <atomic>

#include "platform/foundation/log.h"
#include "sdk/core/startup_seams.h"

namespace sdk {
namespace {

// What the defaults keep of ViewTools' flags.
struct ViewToolsFlags {
  // Atomic because the header says hand-overs are read from both the main queue and the game's
  // thread.
  std::atomic<bool> isMuDisPlay{false};
  // Starts true, so needAutoLogin() reads true until a setter turns it off, and again after
  // reset().
  std::atomic<bool> needAutoLogin{true};
};

// A default hand-over: one log line and one record.
void reached(const std::string& seam, platform::Value args = {}) {
  platform::logf("manager hand-over %s (not wired)", seam.c_str());
  SeamRecorder::shared().record(seam, std::move(args));
}

platform::Dictionary alertArgs(const AlertRequest& alert) {
  return {{"title", alert.title},
          {"message", alert.message},
          {"button", alert.button},
          {"tag", alert.tag}};
}

ManagerSeams makeDefaults() {
  // Held by shared_ptr so that each lambda capturing it keeps the flags alive after makeDefaults
  // returns. Copies of the returned ManagerSeams share the same flags.
  auto flags = std::make_shared<ViewToolsFlags>();
  ManagerSeams seams;
  seams.login = [] { reached("login"); };
  seams.userCenter = [] { reached("userCenter"); };
  seams.showFloatButton = [](bool left, double y) {
    reached("showFloatButton", platform::Dictionary{{"left", left}, {"y", y}});
  };
  seams.dismissMenu = [] { reached("dismissMenu"); };
  seams.showAccountDeletionView = [] { reached("showAccountDeletionView"); };
  seams.showGuestBindTipView = [] { reached("showGuestBindTipView"); };
  seams.setIsMuDisPlay = [flags](bool on) {
    flags->isMuDisPlay = on;
    reached("setIsMuDisPlay", on);
  };
  seams.isMuDisPlay = [flags] { return flags->isMuDisPlay.load(); };
  seams.setNeedAutoLogin = [flags](bool on) {
    flags->needAutoLogin = on;
    reached("setNeedAutoLogin", on);
  };
  seams.needAutoLogin = [flags] { return flags->needAutoLogin.load(); };
  seams.setNeedShowUid = [](bool on) { reached("setNeedShowUid", on); };
  seams.setSupportOrientation = [](unsigned mask) { reached("setSupportOrientation", mask); };
  seams.dissmissWindow = [] { reached("dissmissWindow"); };
  seams.showPrivacyPolicyTip = [] { reached("showPrivacyPolicyTip"); };
  seams.definesPresentationContext = [] { reached("definesPresentationContext"); };
  seams.showAlert = [](const AlertRequest& alert) { reached("showAlert", alertArgs(alert)); };
  seams.hideAllHUDs = [] { reached("hideAllHUDs"); };
  seams.centerVCOnBindEmail = [] { reached("centerVCOnBindEmail"); };
  seams.goumaiWithParamet = [](std::shared_ptr<const ProductParame> param) {
    // Only whether a parameter object was passed is recorded, not its contents.
    reached("goumaiWithParamet", param != nullptr);
  };
  seams.uploadHistoryTransaction = [] { reached("uploadHistoryTransaction"); };
  return seams;
}

}  // namespace

ManagerSeams& ManagerSeams::shared() {
  // The function-local static is initialised once, thread-safely, and the object is never deleted.
  // The reference stays valid until the process ends.
  static ManagerSeams* seams = new ManagerSeams(makeDefaults());
  return *seams;
}

void ManagerSeams::reset() {
  // Replaces every function, including any a test installed. The flags go back to isMuDisPlay
  // false and needAutoLogin true.
  shared() = makeDefaults();
}

}  // namespace sdk
