// Paragraph direction and the alignment text is drawn with. A paragraph takes
// its direction from its first strong character (the Unicode bidirectional
// algorithm's rules P2 and P3: characters inside isolates are skipped):
// Hebrew and Arabic letters make it right-to-left, Latin, Cyrillic, Thai,
// CJK ... letters left-to-right; a text without strong characters (digits,
// punctuation) is left-to-right. "Natural" alignment follows the direction,
// so Arabic text is right-aligned; left, right and centre stay where they
// are whatever the direction. Layout (tree dumps, the text measurers) and the
// renderer all decide through these functions, so they agree.
#pragma once

#include <string_view>

#include "platform/ui/text/attributed_string.h"

namespace platform::ui {

enum class WritingDirection { LeftToRight, RightToLeft };

// The direction of the text's first paragraph that has a strong character
// (left-to-right when none has one).
WritingDirection paragraphDirection(std::string_view utf8);

// Natural and justified text: left in a left-to-right paragraph, right in a
// right-to-left one (for justified text, where its last line goes); the
// other alignments as they are.
TextAlignment resolvedAlignment(TextAlignment alignment, WritingDirection direction);
TextAlignment resolvedAlignment(TextAlignment alignment, std::string_view utf8);

// "natural", "left", "center", "right", "justified".
const char* alignmentName(TextAlignment alignment);

}  // namespace platform::ui
