// AppLovinAdViewController: the host's advertising test screen. Six buttons
// (load and show an interstitial and a rewarded ad, close, status) and two
// empty placeholder views; no advertising service is part of the system, so
// the load and show buttons do nothing and the show buttons stay disabled.
// The ad service's 27 callbacks only log their own names; four rewarded-ad
// callbacks report the integration check "in-app-ads". Nothing calls them.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/view.h"

namespace host {

class AppLovinAdViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kIntegrationSlug = "in-app-ads";

  std::string className() const override { return "AppLovinAdViewController"; }
  void viewDidLoad() override;

  // x of the left column: the screen width / 2 - 160 - 10.
  static double leftColumnX(double screenWidth);

  platform::ui::Button* showInterstitialAdBtn() const { return showInterstitialAdBtn_.get(); }
  platform::ui::Button* showRewardAdBtn() const { return showRewardAdBtn_.get(); }
  platform::ui::View& bannershowAdView();
  platform::ui::View& mrescshowAdView();

  // ---- buttons ----
  void loadInterstitialAd() {}
  void showInterstitialAd() {}
  void loadRewardAd() {}
  void showRewardAd() {}
  void dismiss();
  void showAppLovinStatus() {}

  // ---- the ad service's callbacks ----
  void AppLovinBannerAdDidLoad();
  void AppLovinBannerAdDidLoadFailMessage(const std::string& message);
  void AppLovinBannerAdshowFail(const std::string& message);
  void AppLovinBannerAdDidClick();
  void AppLovinBannerAdEnterFullScreen();
  void AppLovinBannerAdDismissFullScreen();
  void AppLovinMRECsAdDidLoad();
  void AppLovinMRECsAdDidLoadFailMessage(const std::string& message);
  void AppLovinMRECsAdshowFail(const std::string& message);
  void AppLovinMRECsAdDidClick();
  void AppLovinMRECsAdEnterFullScreen();
  void AppLovinMRECsAdDismissFullScreen();
  void AppLovinInterstitialAdDidLoad();
  void AppLovinInterstitialAdDidLoadFailMessage(const std::string& message);
  void AppLovinInterstitialAdWillShow();
  void AppLovinInterstitialAdDidShow();
  void AppLovinInterstitialAdshowFail(const std::string& message);
  void AppLovinInterstitialAdDidClick();
  void AppLovinInterstitialAdDidClose();
  void AppLovinRewardAdDidLoad();
  void AppLovinRewardAdDidLoadFailMessage(const std::string& message);
  void AppLovinRewardAdWillShow();
  void AppLovinRewardAdDidShow();
  void AppLovinRewardAdshowFail(const std::string& message);
  void AppLovinRewardAdDidClick();
  void AppLovinRewardAdDidClose();
  void AppLovinRewardAdDontReward(const std::string& message);

 private:
  void addSubView();
  void configButtons();

  std::shared_ptr<platform::ui::View> bannershowAdView_;
  std::shared_ptr<platform::ui::View> mrescshowAdView_;
  std::shared_ptr<platform::ui::Button> showInterstitialAdBtn_;
  std::shared_ptr<platform::ui::Button> showRewardAdBtn_;
  platform::NotificationCenter::Token statusBarObserver_;
};

}  // namespace host
