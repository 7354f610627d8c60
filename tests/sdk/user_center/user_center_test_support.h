// Helpers of the user-centre tests: the shipped resource bundle as the main
// bundle (in the test's sandbox, with an Info.plist of the test's choosing),
// banner entries, the bundle name of an image, a logged-in guest, a floating
// button that records its calls, and stand-ins registered under the names of
// the screens the centre opens, which record each request.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"
#include "platform/ui/graphics/image.h"
#include "platform/ui/navigation/view_controller.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/ui/float_button_control.h"
#include "sdk/ui/sdk_screens.h"
#include "tests/support/test_bundle.h"

namespace sdk::user_center_test {

// A copy of the repository's resource bundle in the sandbox's app, with
// `info` as its Info.plist and `style` merged into the style list.
inline void useShippedResources(const platform::Dictionary& info = {},
                                const platform::Dictionary& style = {}) {
  const test_support::TestBundle bundle;
  ASSERT_NO_FATAL_FAILURE(bundle.copyShippedResourceBundle());
  ASSERT_NO_FATAL_FAILURE(bundle.mergeStyle({{"mainurl", "http://127.0.0.1:9/"}}));
  ASSERT_NO_FATAL_FAILURE(bundle.mergeStyle(style));
  platform::Dictionary plist{{"CFBundleIdentifier", "t.uc"}};
  plist.merge(info);
  ASSERT_NO_FATAL_FAILURE(bundle.info(plist));
}

// A banner entry; `url` empty: none.
inline platform::Value banner(const std::string& image, const std::string& url = "-") {
  platform::Dictionary entry{{"image", image}};
  if (url != "-") entry.set("url", url);
  return platform::Value(entry);
}

// "Iconusercenterleftdire1" for ".../Iconusercenterleftdire1@2x.png"; "" for none.
inline std::string imageName(const std::shared_ptr<platform::ui::Image>& image) {
  if (!image) return "";
  std::string name = std::filesystem::path(image->fileName()).filename().string();
  if (auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  if (auto at = name.rfind("@2x"); at != std::string::npos) name.erase(at);
  return name;
}

// A guest's session, as a guest login leaves it.
inline std::shared_ptr<CurUserModel> guestSession() {
  auto guest = std::make_shared<CurUserModel>();
  guest->setUid(std::string("7007"));
  guest->setAuthToken(std::string("session-7007"));
  guest->setIsGuest(true);
  return guest;
}

// A floating button that records the calls it is given.
class RecordingFloatButton : public FloatButtonControl {
 public:
  void dismissTopBtn() override { calls.push_back("dismissTopBtn"); }
  void dismissTopBtnByUser() override { calls.push_back("dismissTopBtnByUser"); }
  void showWithIsLeft(bool, double) override { calls.push_back("showWithIsLeft"); }
  void showTopBtn() override { calls.push_back("showTopBtn"); }
  void setButtonDelegate(std::weak_ptr<FloatButtonDelegate>) override {}
  std::vector<std::string> calls;
};

// Screens the centre opens by name, as recording stand-ins.
class PageRecorder {
 public:
  struct Opened {
    std::string name;
    long long type = 0;
    std::string text;
  };

  void install() {
    for (const char* name : {"UserCenterMoreViewController", "ChangePasswordViewController",
                             "AccountDeleteViewController"}) {
      SdkScreens::shared().registerScreen(
          name,
          [this,
           name](const ScreenRequest& request) -> std::shared_ptr<platform::ui::ViewController> {
            opened.push_back({name, request.type, request.text});
            return std::make_shared<platform::ui::ViewController>();
          });
    }
  }

  std::vector<Opened> opened;
};

}  // namespace sdk::user_center_test
