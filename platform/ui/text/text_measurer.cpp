/*
 * Keeps the process-wide installed measurer, which starts as the fixed-metrics one. Builds
 * boundingRectWithSize on whichever measurer is installed.
 */
#include "platform/ui/text/text_measurer.h"

#include "platform/ui/text/fixed_text_measurer.h"

namespace platform::ui {
namespace {

std::shared_ptr<TextMeasurer>& installed() {
  // Lives for the whole process: a warm-up may still ask for it while the
  // process exits.
  static auto* const measurer =
      new std::shared_ptr<TextMeasurer>(std::make_shared<FixedTextMeasurer>());
  return *measurer;
}

}  // namespace

TextMeasurer& TextMeasurer::current() {
  return *installed();
}

void TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) {
  // install(nullptr) puts back a fresh fixed-metrics measurer, so current() always has one to
  // dereference.
  installed() = measurer ? std::move(measurer) : std::make_shared<FixedTextMeasurer>();
}

Rect boundingRectWithSize(std::string_view text, Size size, unsigned options,
                          const TextAttributes& attributes) {
  return boundingRectWithSize(AttributedString(std::string(text), attributes), size, options);
}

Rect boundingRectWithSize(const AttributedString& text, Size size, unsigned /*options*/) {
  // A width of 0 or less means no width limit; size (0, 100) lays out unbounded. The height and
  // the options are not used.
  const double maxWidth = size.width > 0 ? size.width : kUnboundedWidth;
  const Size measured = TextMeasurer::current().measure(text, maxWidth, 0);
  return {0, 0, measured.width, measured.height};
}

}  // namespace platform::ui
