// The theme: the style list "ColorStyle.plist" of the resource bundle
// "KQBundle.bundle", its hexadecimal colours and the SDK's font.
//
//   auto title = LocalizedColor::sharedInstance().colorForKey("主标题文字颜色");
//   auto font = LocalizedColor::configPingFangFontWithSize(12, 4);
//
// Colour keys of the style list (each a six-digit hexadecimal colour, with or
// without "#" or "0X"): "主标题文字颜色" titles, "正文分割线条色" separators,
// "正文内容色" body text, "正文提示色" hints, "正文高亮内容色" highlighted text,
// "主按钮可点击状态按钮背景色" / "主按钮可点击状态按钮文字色" /
// "主按钮可点击状态按钮边框色" the primary button, "主按钮不可点击状态按钮边框色"
// the disabled primary border, "游客按钮可点击状态按钮文字色" /
// "游客按钮可点击状态按钮边框色" the secondary button, "退出按钮背景色" /
// "退出按钮文字颜色" the exit button, "等待文字颜色" the wait box text. The same
// list carries the settings "mainurl", "privacyPolicyTip",
// "appTrackingAuthorization", "isBrandingHide", "popuptransparent",
// "sdkInitAdjustToken", "interfaceOrientation" and "appleIsBlack"; their
// readers open the file themselves (readStyleList), except "appleIsBlack".
//
// The list is read once, when the instance is created; a missing list gives
// red for every theme colour. Thread-safe: one-time creation, and the
// accessors lock; the SDK calls from the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "platform/foundation/value.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/text/font.h"

namespace sdk {

class LocalizedColor {
 public:
  // The process-wide instance; "ColorStyle.plist" is loaded when it is created.
  static LocalizedColor& sharedInstance();

  // colorWithHexString:alpha: - the theme's converter:
  //  1. trim white space and line ends from both ends, upper-case;
  //  2. only when more than 5 characters are left: drop a leading "0X", then
  //     a leading "#";
  //  3. exactly 6 characters: red, green and blue from the pairs at 0, 2 and 4,
  //     each read as a hexadecimal number (leading blanks skipped, as many hex
  //     digits as there are; none reads 0), divided by 255 in single
  //     precision; alpha as given, not clamped;
  //  4. anything else: opaque red.
  static platform::ui::Color colorWithHexString(std::string_view hex, double alpha);

  // configPingFangFontWithSize:andWithWeight: - on a system version of 9 or
  // more, "PingFangSC-Regular" at the size (that face has one weight, so the
  // index is ignored); below 9
  // the system font with the weight of index 0 to 5: medium, semibold, light,
  // ultra-light, regular, thin (any other index: regular).
  static platform::ui::Font configPingFangFontWithSize(double size, long weightIndex);

  // An instance that reads the style list now. The SDK uses sharedInstance();
  // tests may make their own.
  LocalizedColor();

  // The style dictionary; null when the file is missing or not a dictionary.
  std::shared_ptr<const platform::Dictionary> colorDic() const;
  void setColorDic(std::shared_ptr<const platform::Dictionary> colorDic);
  // The style switch "appleIsBlack" as read from the style list (NO when
  // absent), or as last set; the theme colours do not depend on it.
  bool appleIsBlack() const;
  void setAppleIsBlack(bool appleIsBlack);

  // The theme colour of a style key at alpha 1: colorWithHexString of the
  // key's text; red when the key is missing or not a text.
  platform::ui::Color colorForKey(std::string_view key) const;

  LocalizedColor(const LocalizedColor&) = delete;
  LocalizedColor& operator=(const LocalizedColor&) = delete;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const platform::Dictionary> colorDic_;
  bool appleIsBlack_ = false;
};

// colorFromHexString:alpha: of the colour class - the error box's converter,
// whose rules differ from the theme's:
//  1. alpha above 1 becomes 1, 0 or below becomes 0;
//  2. exactly 6 characters (no trimming, no prefix removal): each character,
//     lower-cased, counts 10 to 15 for "a" to "f", its value for a digit and 0
//     for anything else; each pair gives first x 16 + second; red, green and
//     blue are the pairs divided by 255;
//  3. anything else: white at the alpha.
platform::ui::Color colorFromHexString(std::string_view hex, double alpha);

}  // namespace sdk
