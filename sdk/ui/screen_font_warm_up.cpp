#include "sdk/ui/screen_font_warm_up.h"

#include <set>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/text/utf16.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/orvel_image.h"

namespace sdk::screen_fonts {

namespace ui = platform::ui;

namespace {

// After the launch's own work and the fonts' warm-up; long before a binding
// tip or a user centre is shown.
constexpr double kIconWarmUpDelay = 1.0;

// Titles the screens show as they are, outside the text table: the user
// centre's menu handle.
constexpr std::string_view kSymbolTitles = "\u22ef";

}  // namespace

std::vector<ui::Font> screenFonts() {
  std::vector<ui::Font> fonts;
  // Most used first: the forms' texts and buttons, then titles and notes.
  for (double size : {14.0, 15.0, 13.0, 12.0, 16.0, 10.0, 20.0}) {
    fonts.push_back(ui::Font::systemFontOfSize(size));
  }
  for (double size : {16.0, 14.0, 15.0, 18.0, 13.0, 17.0, 24.0}) {
    fonts.push_back(ui::Font::boldSystemFontOfSize(size));
  }
  for (double size : {16.0, 14.0, 12.0}) {
    if (auto chinese = ui::Font::fontWithName("PingFangSC-Regular", size)) {
      fonts.push_back(*chinese);
    }
  }
  return fonts;
}

const std::vector<std::string_view>& screenIcons() {
  // Lives for the whole process: the icons' warm-up may still run while the
  // process exits.
  static const auto* const icons = new std::vector<std::string_view>{
      // Both user centres and the binding tip.
      "velmora_logo", "velmora_logo_80", "logo_head", "icon_close", "icon_back",
      "Iconusercenterleftdire1", "Iconusercenterleftdire2", "Iconusercenterrightdire1",
      "Iconusercenterrightdire2", "IconAccountUserCenter9", "IconUserCenterGuestPlaceImg",
      "IconAccountUserCenter10.png", "IconAccountUserCenter11.png", "defaultImageHead.png",
      // The wait and result boxes over them.
      "waitlog bg", "autolog bg", "indicatorwait.png", "indicatorsuccess.png", "icon_error"};
  return *icons;
}

void decodeScreenIcons() {
  for (std::string_view name : screenIcons()) (void)orvelImgWithNamed(name);
}

std::string screenCharacters() {
  std::set<char32_t> seen;
  std::string characters;
  const auto add = [&](std::string_view text) {
    for (const char32_t character : ui::decodeUtf8(text)) {
      if (seen.insert(character).second) characters += ui::encodeUtf8(character);
    }
  };
  add(kSymbolTitles);
  if (const auto table = LocalizedLanguage::sharedInstance().langDic()) {
    for (const auto& [english, value] : *table) {
      add(english);
      if (const std::string* text = value.asString()) add(*text);
    }
  }
  return characters;
}

void warmUpAfterLaunch() {
  platform::DispatchQueue::main().async([] {
    // The text table is read off the main thread; its characters then go to
    // the measurer with the fonts, so that one warm-up makes one font map.
    platform::DispatchQueue::global().async([] {
      platform::DispatchQueue::main().async([characters = screenCharacters()] {
        ui::TextMeasurer& measurer = ui::TextMeasurer::current();
        measurer.warmUpCharacters(characters);
        measurer.warmUp(screenFonts());
        // A moment later, when the fonts' warm-up thread is idle again:
        // handing work to a busy pool starts a thread in the handing task.
        platform::DispatchQueue::main().after(kIconWarmUpDelay, [] {
          platform::DispatchQueue::global().async([] { decodeScreenIcons(); });
        });
      });
    });
  });
}

}  // namespace sdk::screen_fonts
