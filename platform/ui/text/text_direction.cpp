/*
 * Finds a text's paragraph direction by scanning its code points for the first strong character
 * outside any isolate, then maps natural and justified alignment to left or right from that
 * direction. The string overload runs both steps. alignmentName gives each alignment's lowercase
 * name for printing.
 */
#include "platform/ui/text/text_direction.h"

#include <unicode/uchar.h>

#include "platform/ui/text/utf16.h"

namespace platform::ui {

WritingDirection paragraphDirection(std::string_view utf8) {
  // Counts the isolates that are open. Strong characters decide only at depth 0, and a pop at
  // depth 0 is ignored, so an unmatched pop can never make the depth negative.
  int isolateDepth = 0;
  for (char32_t cp : decodeUtf8(utf8)) {
    switch (u_charDirection(static_cast<UChar32>(cp))) {
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
        ++isolateDepth;
        break;
      case U_POP_DIRECTIONAL_ISOLATE:
        if (isolateDepth > 0) --isolateDepth;
        break;
      case U_LEFT_TO_RIGHT:
        if (isolateDepth == 0) return WritingDirection::LeftToRight;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (isolateDepth == 0) return WritingDirection::RightToLeft;
        break;
      case U_BLOCK_SEPARATOR:
        // A paragraph without strong characters: the next one decides.
        isolateDepth = 0;
        break;
      default:
        break;
    }
  }
  // Reached when no paragraph has a strong character outside an isolate, e.g. "123 !" or text that
  // sits wholly inside an isolate.
  return WritingDirection::LeftToRight;
}

TextAlignment resolvedAlignment(TextAlignment alignment, WritingDirection direction) {
  // Left, center and right pass through unchanged, so Hebrew text with center alignment stays
  // centred.
  if (alignment != TextAlignment::Natural && alignment != TextAlignment::Justified) {
    return alignment;
  }
  return direction == WritingDirection::RightToLeft ? TextAlignment::Right : TextAlignment::Left;
}

TextAlignment resolvedAlignment(TextAlignment alignment, std::string_view utf8) {
  return resolvedAlignment(alignment, paragraphDirection(utf8));
}

const char* alignmentName(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Natural:
      return "natural";
    case TextAlignment::Left:
      return "left";
    case TextAlignment::Center:
      return "center";
    case TextAlignment::Right:
      return "right";
    case TextAlignment::Justified:
      return "justified";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer.
  return "natural";
}

}  // namespace platform::ui
