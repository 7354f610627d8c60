/*
 * Implements the theme store and two hexadecimal colour converters. The constructor reads the
 * style dictionary once; colorForKey looks a key up in it and passes the text to
 * colorWithHexString, and a missing piece ends in red. One mutex guards the dictionary and the
 * appleIsBlack flag. colorDic hands out a shared pointer, so a caller keeps its snapshot after
 * setColorDic replaces it. colorFromHexString is separate and falls back to white.
 */
#include "sdk/ui/localized_color.h"

#include <array>
#include <string>
#include <utility>

#include "platform/app/device_profile.h"
#include "platform/foundation/property_list.h"
#include "platform/ui/text/utf16.h"
#include "sdk/core/config/sdk_resources.h"

namespace sdk {
namespace {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;

// ASCII white space, the listed code units and the range 0x2000 to 0x200A count as blanks to skip.
bool isBlank(char16_t c) {
  switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// -1 marks a character that is not a hex digit, which stops scanHexPair.
int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// A two-character pair read as a hexadecimal number the way a scanner reads
// it: blanks skipped, then as many hex digits as follow; none reads 0.
unsigned scanHexPair(std::u16string_view pair) {
  std::size_t at = 0;
  while (at < pair.size() && isBlank(pair[at])) ++at;
  unsigned value = 0;
  // " F" reads 15 after its blank, "G1" stops at once and reads 0, and "1G" reads 1.
  for (; at < pair.size() && hexDigit(pair[at]) >= 0; ++at) value = value * 16 + hexDigit(pair[at]);
  return value;
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The channel in single precision, as the theme's converter computes it.
double channel(unsigned value) {
  // Divided in float, then widened: 128 gives 128/255 rounded to single precision.
  return static_cast<float>(value) / 255.0f;
}

std::shared_ptr<const platform::Dictionary> readColorStyle() {
  const auto file = kqBundleResource("ColorStyle", "plist");
  if (!file) return nullptr;
  auto contents = platform::plist::readFile(*file);
  if (!contents || !contents->isDictionary()) return nullptr;
  // The dictionary is moved into a const shared object that readers share without copying.
  return std::make_shared<platform::Dictionary>(std::move(*contents->asDictionary()));
}

}  // namespace

LocalizedColor& LocalizedColor::sharedInstance() {
  static LocalizedColor* instance = new LocalizedColor();  // lives for the process
  return *instance;
}

LocalizedColor::LocalizedColor() : colorDic_(readColorStyle()) {
  // A missing dictionary or key leaves the flag false.
  const platform::Value* flag = colorDic_ ? colorDic_->get("appleIsBlack") : nullptr;
  appleIsBlack_ = flag != nullptr && flag->boolValue();
}

Color LocalizedColor::colorWithHexString(std::string_view hex, double alpha) {
  // Lower-case ASCII letters are upper-cased, so the "0X" test and the hex digits accept either
  // case.
  std::u16string text = platform::ui::toUtf16(platform::ui::trimWhitespace(hex));
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  std::u16string_view rest = text;
  // Prefixes come off only texts longer than 5, "0X" before "#": "0x#a1b2c3" becomes A1B2C3, while
  // "#ABC" keeps its 4 characters and gives red.
  if (rest.size() > 5) {
    if (startsWith(rest, u"0X")) rest.remove_prefix(2);
    if (startsWith(rest, u"#")) rest.remove_prefix(1);
  }
  // Any length but 6 gives Color::red(), whatever the alpha.
  if (rest.size() != 6) return Color::red();
  return {channel(scanHexPair(rest.substr(0, 2))), channel(scanHexPair(rest.substr(2, 2))),
          channel(scanHexPair(rest.substr(4, 2))), alpha};
}

Font LocalizedColor::configPingFangFontWithSize(double size, long weightIndex) {
  // On version 9 or more the named face is used, or the system font at the size if it does not
  // load.
  if (platform::systemVersionNumber() >= 9) {
    return Font::fontWithName("PingFangSC-Regular", size).value_or(Font::systemFontOfSize(size));
  }
  static constexpr std::array<FontWeight, 6> kWeights = {
      FontWeight::Medium,     FontWeight::Semibold, FontWeight::Light,
      FontWeight::UltraLight, FontWeight::Regular,  FontWeight::Thin};
  // A negative or too large index falls back to Regular instead of reading outside the table.
  const bool known = weightIndex >= 0 && weightIndex < static_cast<long>(kWeights.size());
  return Font::systemFontOfSize(size, known ? kWeights[weightIndex] : FontWeight::Regular);
}

std::shared_ptr<const platform::Dictionary> LocalizedColor::colorDic() const {
  std::lock_guard lock(mutex_);
  return colorDic_;
}

void LocalizedColor::setColorDic(std::shared_ptr<const platform::Dictionary> colorDic) {
  std::lock_guard lock(mutex_);
  colorDic_ = std::move(colorDic);
}

bool LocalizedColor::appleIsBlack() const {
  std::lock_guard lock(mutex_);
  return appleIsBlack_;
}

void LocalizedColor::setAppleIsBlack(bool appleIsBlack) {
  std::lock_guard lock(mutex_);
  appleIsBlack_ = appleIsBlack;
}

Color LocalizedColor::colorForKey(std::string_view key) const {
  // Copies the pointer under the lock, then reads the dictionary outside it.
  const auto style = colorDic();
  const platform::Value* value = style ? style->get(key) : nullptr;
  const std::string* text = value ? value->asString() : nullptr;
  // A missing key or a value that is not text passes an empty view, which fails the length check
  // and gives red.
  return colorWithHexString(text ? std::string_view(*text) : std::string_view(), 1);
}

Color colorFromHexString(std::string_view hex, double alpha) {
  if (alpha > 1) alpha = 1;
  if (alpha <= 0) alpha = 0;
  const std::u16string text = platform::ui::toUtf16(hex);
  if (text.size() != 6) return Color::white(1, alpha);
  // Any character that is not a hex digit counts 0, so "zz0000" gives black.
  auto count = [](char16_t c) {
    if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c >= u'a' && c <= u'f') return 10 + (c - u'a');
    if (c >= u'0' && c <= u'9') return c - u'0';
    return 0;
  };
  // Each pair is divided by 255 in double precision: "FF8000" gives 1, 128/255 and 0.
  auto pair = [&](std::size_t at) { return (count(text[at]) * 16 + count(text[at + 1])) / 255.0; };
  return {pair(0), pair(2), pair(4), alpha};
}

}  // namespace sdk
