/*
 * Keeps attributed text as a UTF-8 string plus runs over UTF-16 offsets. An edit over a range
 * first splits runs at both ends of the range, so that each run lies wholly inside or outside it.
 * It then changes the runs inside and coalesces, which merges neighbours with equal attributes and
 * drops empty runs. append shifts the other string's runs by the current length before adding its
 * text.
 */
#include "platform/ui/text/attributed_string.h"

#include <algorithm>

namespace platform::ui {

void TextAttributes::merge(const TextAttributes& over) {
  if (over.font) font = over.font;
  if (over.foregroundColor) foregroundColor = over.foregroundColor;
  if (over.backgroundColor) backgroundColor = over.backgroundColor;
  if (over.link) link = over.link;
  if (over.kern) kern = over.kern;
  if (over.paragraphStyle) paragraphStyle = over.paragraphStyle;
}

bool TextAttributes::empty() const {
  // Empty means no key is set, judged against default-constructed attributes.
  return *this == TextAttributes{};
}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
  // Empty text gets no run, which keeps runs_ empty only for empty text.
  if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

void AttributedString::splitAt(std::size_t index) {
  // Index 0, the end, or an existing boundary needs no cut; only a run strictly containing the
  // index is split, e.g. {0,10} at 4 becomes {0,4} and {4,6}.
  if (index == 0 || index >= length_) return;
  for (std::size_t k = 0; k < runs_.size(); ++k) {
    Run& run = runs_[k];
    if (index > run.range.location && index < run.range.end()) {
      Run tail{{index, run.range.end() - index}, run.attributes};
      run.range.length = index - run.range.location;
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(tail));
      return;
    }
  }
}

// Zero-length runs are dropped and each run joins the previous kept run when their attributes are
// equal: {0,3,A}{3,2,A}{5,4,B} becomes {0,5,A}{5,4,B}.
void AttributedString::coalesce() {
  std::vector<Run> merged;
  for (auto& run : runs_) {
    if (run.range.length == 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes) {
      merged.back().range.length += run.range.length;
    } else {
      merged.push_back(std::move(run));
    }
  }
  runs_ = std::move(merged);
}

void AttributedString::addAttributes(const TextAttributes& attributes, Range16 range) {
  // A not-found range, or one starting at or past the end, changes nothing; the end is clamped, so
  // location 8 and length 10 on 12 units affect units 8 to 11.
  if (!range.found() || range.location >= length_) return;
  const std::size_t end = std::min(length_, range.location + range.length);
  splitAt(range.location);
  splitAt(end);
  for (auto& run : runs_) {
    // After both splits, every run is either wholly inside or wholly outside the range.
    if (run.range.location >= range.location && run.range.end() <= end) {
      run.attributes.merge(attributes);
    }
  }
  coalesce();
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range16 range) {
  if (!range.found() || range.location >= length_) return;
  const std::size_t end = std::min(length_, range.location + range.length);
  splitAt(range.location);
  splitAt(end);
  for (auto& run : runs_) {
    if (run.range.location >= range.location && run.range.end() <= end) {
      run.attributes = attributes;
    }
  }
  coalesce();
}

TextAttributes AttributedString::attributesAtIndex(std::size_t index, Range16* effective) const {
  for (const auto& run : runs_) {
    if (index >= run.range.location && index < run.range.end()) {
      if (effective) *effective = run.range;
      return run.attributes;
    }
  }
  // Past the end there is no run: the effective range is {npos, 0} and the attributes are empty.
  if (effective) *effective = {Range16::npos, 0};
  return {};
}

Range16 AttributedString::rangeOfString(std::string_view needle) const {
  return platform::ui::rangeOfString(text_, needle);
}

void AttributedString::append(const AttributedString& other) {
  for (const auto& run : other.runs_) {
    // Offsets move by the current length: on a 5-unit string, the other string's run {0,3} becomes
    // {5,3}, and coalesce merges it across the join when the attributes match.
    runs_.push_back({{run.range.location + length_, run.range.length}, run.attributes});
  }
  text_ += other.text_;
  length_ += other.length_;
  coalesce();
}

std::vector<AttributedString::Run> AttributedString::attributedRuns() const {
  std::vector<Run> out;
  for (const auto& run : runs_) {
    // Runs with no keys set are left out, so the returned runs can leave gaps in the text.
    if (!run.attributes.empty()) out.push_back(run);
  }
  return out;
}

AttributedString AttributedString::withDefaults(const TextAttributes& defaults) const {
  AttributedString out = *this;
  for (auto& run : out.runs_) {
    TextAttributes combined = defaults;
    // The run's own keys override the defaults; only keys the run lacks are filled in.
    combined.merge(run.attributes);
    run.attributes = std::move(combined);
  }
  out.coalesce();
  return out;
}

}  // namespace platform::ui
