// Attributed text: a UTF-8 string with attribute runs over UTF-16 ranges
// (font, colour, link, kerning, paragraph style), as labels, text views and
// placeholders use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphics/color.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/utf16.h"

namespace platform::ui {

enum class TextAlignment { Natural, Left, Center, Right, Justified };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
  double lineSpacing = 0;
  double lineHeightMultiple = 0;  // 0: the font's natural line height
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  bool operator==(const ParagraphStyle&) const = default;
};

// The attributes of a run; an empty optional means "not set".
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<std::string> link;  // a URL text ("yonghuxieyi://")
  std::optional<double> kern;
  std::optional<ParagraphStyle> paragraphStyle;

  // Sets every key that `over` sets.
  void merge(const TextAttributes& over);
  bool empty() const;
  bool operator==(const TextAttributes&) const = default;
};

class AttributedString {
 public:
  struct Run {
    Range16 range;
    TextAttributes attributes;
    bool operator==(const Run&) const = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});

  const std::string& string() const { return text_; }
  // Length in UTF-16 units.
  std::size_t length() const { return length_; }

  // Adds the keys of `attributes` over `range` (later calls override keys
  // set earlier; other keys stay). The range is clamped to the text.
  void addAttributes(const TextAttributes& attributes, Range16 range);
  // Replaces every attribute over `range`.
  void setAttributes(const TextAttributes& attributes, Range16 range);
  // The attributes at a UTF-16 index (empty past the end).
  TextAttributes attributesAtIndex(std::size_t index, Range16* effectiveRange = nullptr) const;
  // The first occurrence of `needle` ({npos, 0} when absent).
  Range16 rangeOfString(std::string_view needle) const;
  void append(const AttributedString& other);

  // Maximal runs of equal attributes, covering the whole text in order.
  const std::vector<Run>& runs() const { return runs_; }
  // Runs whose attributes are not empty.
  std::vector<Run> attributedRuns() const;

  // Every run's missing keys taken from `defaults`.
  AttributedString withDefaults(const TextAttributes& defaults) const;

  bool operator==(const AttributedString&) const = default;

 private:
  void splitAt(std::size_t index);
  void coalesce();

  std::string text_;
  std::size_t length_ = 0;
  std::vector<Run> runs_;  // empty only for an empty text
};

}  // namespace platform::ui
