/*
 * Checks that every visible label's text shows whole when laid out with the real fonts, for one
 * screen case in each showing and each language of the table. runScreenTextsCheck installs the
 * Pango measurer, builds a fresh stage per showing and language, shows the screen and walks every
 * window through collectCut. collectCut skips hidden, transparent and allowed subtrees and hands
 * each label with text to labelProblems. That function measures the text against the label's lines
 * and height, then places it with drawnTextRect and tests it against the superview and each
 * clipping ancestor below the window. Problems come back as readable lines that one failure
 * message joins.
 */
#include "tests/support/screen_text_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/render/renderer.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_direction.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

struct ShippedLanguage {
  std::string system;  // as the player's system names it
  std::string table;   // the language table's code, in PNG names
};

// The one list of languages: shippedLanguages takes its system column, and the check uses the
// table column in messages and PNG names, so a new row adds both.
const std::vector<ShippedLanguage>& languageTable() {
  static const std::vector<ShippedLanguage> all = {
      {"en", "en"}, {"zh-Hans-CN", "zh"}, {"zh-Hant-TW", "zh-Hant"},
      {"th", "th"}, {"id", "id"},         {"vi", "vi"},
      {"ru", "ru"}, {"de", "de"},         {"fr", "fr"},
      {"tr", "tr"}, {"ar", "ar"},         {"ko", "ko"},
      {"ja", "ja"}};
  return all;
}

// A label's name in a report: its outlet, or its button's for a title.
std::string labelName(const ui::Label& label) {
  // A title label that is a private part of its superview is reported under the superview's name,
  // for example "closeBtn.title".
  if (label.isPrivatePart() && label.superview()) return describe(*label.superview()) + ".title";
  return describe(label);
}

// The text in quotes, its first 60 bytes or so (whole characters).
std::string quoted(const std::string& text) {
  if (text.size() <= 60) return "\"" + text + "\"";
  // The cut starts at byte 57, leaving room for "...". The loop steps back over UTF-8 continuation
  // bytes (10xxxxxx) so no character is split. If byte 57 is the second byte of a character that
  // starts at byte 56, end becomes 56 and that whole character is dropped.
  std::size_t end = 57;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return "\"" + text.substr(0, end) + "...\"";
}

std::string points(double value) {
  std::ostringstream out;
  // Rounds to one decimal place: 123.456 prints as 123.5 and 120.0 as 120.
  out << std::round(value * 10) / 10;
  return out.str();
}

// The window rectangle the text of `label` is drawn in: its measured size,
// placed in the label by its alignment and centred vertically (as the
// renderer draws it).
ui::Rect drawnTextRect(const ui::Label& label, ui::Size text) {
  const ui::Rect b = label.bounds();
  // Text wider than the label is placed as if cut at the label's edges. Any alignment other than
  // Center or Right keeps it at the left edge.
  const double width = std::min(text.width, b.width());
  double x = b.minX();
  switch (ui::resolvedAlignment(label.textAlignment(), label.text())) {
    case ui::TextAlignment::Center:
      x += (b.width() - width) / 2;
      break;
    case ui::TextAlignment::Right:
      x += b.width() - width;
      break;
    default:
      break;
  }
  // Centred vertically: text 20 high in a label 44 high starts 12 points below minY.
  const ui::Rect local(x, b.minY() + (b.height() - text.height) / 2, width, text.height);
  return label.convertRect(local, nullptr);
}

// What a clipping ancestor lets show, in window coordinates: its bounds, or
// for a scroll view all of its content (what lies outside scrolls into
// view).
ui::Rect shownArea(const ui::View& view) {
  const auto* scroll = dynamic_cast<const ui::ScrollView*>(&view);
  if (!scroll) return view.convertRect(view.bounds(), nullptr);
  const ui::Insets inset = scroll->contentInset();
  // For bounds 375x600, contentSize 375x1200 and a top inset of 20, the area is (0, -20, 375,
  // 1220), all of it counting as shown.
  const ui::Rect content(
      -inset.left, -inset.top,
      std::max(scroll->contentSize().width, view.bounds().width()) + inset.left + inset.right,
      std::max(scroll->contentSize().height, view.bounds().height()) + inset.top + inset.bottom);
  return view.convertRect(content, nullptr);
}

bool reachesPast(ui::Rect inner, ui::Rect outer) {
  return inner.minX() < outer.minX() - kTextEdgeSlack ||
         inner.maxX() > outer.maxX() + kTextEdgeSlack ||
         inner.minY() < outer.minY() - kTextEdgeSlack ||
         inner.maxY() > outer.maxY() + kTextEdgeSlack;
}

// What is wrong with one visible label's text; empty when it shows whole.
std::vector<std::string> labelProblems(const ui::Label& label) {
  std::vector<std::string> out;
  const ui::AttributedString text = label.displayedText();
  ui::TextMeasurer& measurer = ui::TextMeasurer::current();
  const ui::Rect b = label.bounds();
  const int lines = label.numberOfLines();
  const std::string name = labelName(label) + " " + quoted(label.text());
  ui::Size needed;
  // A one-line label is measured at unbounded width, so any overflow shows up as extra width; the
  // half point absorbs rounding.
  if (lines == 1) {
    needed = measurer.measure(text, ui::kUnboundedWidth, 1);
    if (needed.width > b.width() + 0.5) {
      out.push_back(name + ": one line " + points(b.width()) + " wide, the text needs " +
                    points(needed.width));
    }
  } else {
    // Measured without a line limit at the label's width. For n > 1 lines, a taller result than
    // the n-line measure means the text needs more lines. needed then takes the n-line size, so
    // the later checks use what is drawn. A label with 0 lines keeps the unlimited measure.
    needed = measurer.measure(text, b.width(), 0);
    if (lines > 1) {
      const ui::Size limited = measurer.measure(text, b.width(), lines);
      if (needed.height > limited.height + 0.5) {
        out.push_back(name + ": needs more than its " + std::to_string(lines) + " lines at " +
                      points(b.width()) + " wide");
      }
      needed = limited;
    }
  }
  if (needed.height > b.height() + kTextHeightSlack) {
    out.push_back(name + ": text " + points(needed.height) + " high in a label " +
                  points(b.height()) + " high");
  }
  const ui::Rect drawn = drawnTextRect(label, needed);
  // The direct superview is always checked, higher ancestors only when they clip. The walk stops
  // at the window, so a label placed directly in a window gets no edge check. Only the first edge
  // it leaves is reported.
  for (const ui::View* above = label.superview(); above; above = above->superview()) {
    if (above != label.superview() && !above->clipsToBounds()) continue;
    if (dynamic_cast<const ui::Window*>(above)) break;
    const ui::Rect edge = shownArea(*above);
    if (reachesPast(drawn, edge)) {
      out.push_back(name + ": text at " + ui::describe(drawn) + " leaves " +
                    (above == label.superview() ? "its superview " : "the clipping ") +
                    describe(*above) + " at " + ui::describe(edge));
      break;
    }
  }
  return out;
}

void collectCut(const ui::View& view, const std::vector<std::string>& allowed,
                std::vector<std::string>& out) {
  // An alpha of 0.01 or less counts as invisible. Returning here also skips the whole subtree of
  // an allowed or invisible view.
  if (view.isHidden() || view.alpha() <= 0.01 || isAllowed(view, allowed)) return;
  if (const auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) {
    for (std::string& problem : labelProblems(*label)) out.push_back(std::move(problem));
  }
  for (const auto& child : view.subviews()) collectCut(*child, allowed, out);
}

bool drawsPngsOf(const std::string& controllerClass) {
  // Unset means no PNGs. Names are split on commas and compared exactly, with no trimming of
  // spaces.
  const char* chosen = std::getenv("SCREEN_TEXT_PNGS");
  if (!chosen) return false;
  std::stringstream list(chosen);
  std::string name;
  while (std::getline(list, name, ',')) {
    if (name == "all" || name == controllerClass) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

}  // namespace

const std::vector<std::string>& shippedLanguages() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> codes;
    for (const auto& language : languageTable()) codes.push_back(language.system);
    return codes;
  }();
  return all;
}

std::vector<std::string> textsCut(const std::vector<std::string>& allowed) {
  std::vector<std::string> out;
  for (ui::Window* window : ui::Application::sharedApplication().windows()) {
    collectCut(*window, allowed, out);
  }
  return out;
}

void runScreenTextsCheck(const ScreenCase& c) {
  // Returns from this function at once when the case has no make.
  ASSERT_TRUE(c.make) << c.controllerClass << ": the case cannot make its screen";
  const bool draw = drawsPngsOf(c.controllerClass);
  if (draw) std::filesystem::create_directories(screenArtifactDir());
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  for (const Showing& showing : showings()) {
    for (const ShippedLanguage& language : languageTable()) {
      // A fresh stage per language, so the language is in place before the screen is made.
      ScreenStage stage(showing.device, showing.orientation, language.system);
      auto controller = showScreenCase(c, stage);
      // showScreenCase has already failed the test. The remaining languages of this showing are
      // skipped, and the next showing is tried.
      if (!controller) break;
      const std::vector<std::string> cut = textsCut(c.offScreenAllowed);
      EXPECT_TRUE(cut.empty()) << c.controllerClass << " in " << language.table << " at "
                               << stage.sizeName() << ":" << joined(cut);
      if (draw) {
        platform::render::Renderer renderer;
        const auto png = screenArtifactDir() / (c.controllerClass + "-" + language.table + "-" +
                                                stage.sizeName() + ".png");
        EXPECT_TRUE(renderer.writeScreenPNG(png)) << png;
      }
    }
  }
  // Uninstalls the Pango measurer so later tests measure with whatever they install themselves.
  ui::TextMeasurer::install(nullptr);
}

}  // namespace test_support
