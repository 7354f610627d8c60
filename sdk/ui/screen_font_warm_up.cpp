#include "sdk/ui/screen_font_warm_up.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/text/text_measurer.h"

namespace sdk::screen_fonts {

namespace ui = platform::ui;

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

void warmUpAfterLaunch() {
  platform::DispatchQueue::main().async([] { ui::TextMeasurer::current().warmUp(screenFonts()); });
}

}  // namespace sdk::screen_fonts
