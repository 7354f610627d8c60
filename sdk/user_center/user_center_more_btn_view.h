// UserCenterMoreBtnView: one activity tile of the registered user centre's
// grid - an icon loaded from its address, a name of at most two lines, a red
// dot when the entry asks for one, and an invisible button over the whole
// tile whose tap calls the click block with the entry's "url" ("" when the
// entry has none or its "url" is not a text). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace sdk {

class UserCenterMoreBtnView : public platform::ui::View {
 public:
  using ClickBlock = std::function<void(const std::string& url)>;

  // The bundle icons every tile shows: its red dot and its icon's
  // placeholder. A grid looks them up once for all its tiles.
  struct Icons {
    std::shared_ptr<platform::ui::Image> redDot;
    std::shared_ptr<platform::ui::Image> placeholder;
    static Icons lookUp();
  };

  // initWithFrame: - the portrait tile (12-point name, icon up to 56).
  static platform::ui::Ref<UserCenterMoreBtnView> make(platform::ui::Rect frame);
  // The same with the icons looked up before.
  static platform::ui::Ref<UserCenterMoreBtnView> make(platform::ui::Rect frame,
                                                       const Icons& icons);
  // initWithFrame:andIsLandscape: - always the landscape tile (10-point
  // name, icon up to 54), whatever the flag; the centre does not use it.
  static platform::ui::Ref<UserCenterMoreBtnView> make(platform::ui::Rect frame,
                                                       bool andIsLandscape);

  UserCenterMoreBtnView(platform::ui::Rect frame, bool isLandscape);

  // The icon's side for a tile `width` wide.
  static double iconSide(double width, bool isLandscape);

  // The entry: "icon", "name", "url", "showRedNotification".
  void setDataDict(const platform::Value& dataDict);
  const platform::Value& dataDict() const { return dataDict_; }
  void setClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }
  bool isLandscape() const { return isLandscape_; }

  platform::ui::Button& button() { return *button_; }
  platform::ui::ImageView& imageView() { return *imageView_; }
  platform::ui::ImageView& pointView() { return *pointView_; }
  platform::ui::Label& contentLabel() { return *contentLabel_; }

  void actionOnButton(platform::ui::Object* sender);

  std::string className() const override { return "UserCenterMoreBtnView"; }

 private:
  void buildSubviews(const Icons& icons);

  platform::Value dataDict_;
  std::shared_ptr<platform::ui::Image> placeholder_;
  ClickBlock clickBlock_;
  bool isLandscape_ = false;
  platform::ui::Ref<platform::ui::Button> button_;
  platform::ui::Ref<platform::ui::ImageView> imageView_;
  platform::ui::Ref<platform::ui::ImageView> pointView_;
  platform::ui::Ref<platform::ui::Label> contentLabel_;
};

}  // namespace sdk
