/*
 * Renders view trees as indented text, one line per view. dumpView and dumpWindows start a
 * recursive walk at depth 0 that drops hidden views or private parts as DumpOptions asks, and
 * writes each view's line before its subviews, in subview order. dumpLine builds the part common
 * to every view: class, outlet, frame, then only the properties that differ from their defaults.
 * describeContent then appends the content specific to buttons, text fields, labels, text views,
 * image views and progress views.
 */
#include "platform/ui/simulator/tree_dump.h"

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/text/text_direction.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"

namespace platform::ui {
namespace {

// Only double quotes, backslashes and newlines are escaped, so He said "hi" becomes "He said
// \"hi\"" while tabs and other control characters pass through unchanged.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A file name wins; an image without one is named "image" followed by its described size, and a
// null pointer prints "none".
std::string imageName(const std::shared_ptr<Image>& image) {
  if (!image) return "none";
  if (!image->fileName().empty()) return image->fileName();
  return "image" + describe(image->size());
}

// One " {location,length: ...}" group per run that has any key set, listing only the keys present;
// a link over UTF-16 units 0 to 4 gives " {0,5: link=...}". A paragraph style adds only a non-zero
// line spacing or line-height multiple, so alignment and line-break mode never show here.
std::string runs(const AttributedString& text) {
  std::string out;
  for (const auto& run : text.attributedRuns()) {
    out += " {" + std::to_string(run.range.location) + "," + std::to_string(run.range.length) + ":";
    const auto& a = run.attributes;
    if (a.font) out += " font=" + a.font->describe();
    if (a.foregroundColor) out += " color=" + a.foregroundColor->describe();
    if (a.link) out += " link=" + *a.link;
    if (a.kern) out += " kern=" + formatNumber(*a.kern);
    if (a.paragraphStyle) {
      if (a.paragraphStyle->lineSpacing != 0) {
        out += " lineSpacing=" + formatNumber(a.paragraphStyle->lineSpacing);
      }
      if (a.paragraphStyle->lineHeightMultiple != 0) {
        out += " lineHeightMultiple=" + formatNumber(a.paragraphStyle->lineHeightMultiple);
      }
    }
    out += "}";
  }
  return out;
}

// " rtl align=right" for text in a right-to-left paragraph (with the
// alignment it is drawn with); nothing for left-to-right text.
std::string direction(const std::string& text, TextAlignment alignment) {
  // The direction comes from the text alone, and the alignment is resolved against right-to-left,
  // which is how natural alignment comes out as "align=right".
  if (paragraphDirection(text) != WritingDirection::RightToLeft) return {};
  return std::string(" rtl align=") +
         alignmentName(resolvedAlignment(alignment, WritingDirection::RightToLeft));
}

// Classes are tried in a fixed order and the first match returns, so a view of a class derived
// from several of these is described by the first that matches; any other view adds nothing.
void describeContent(const View& view, std::string& line) {
  if (auto* button = dynamic_cast<const Button*>(&view)) {
    auto& b = const_cast<Button&>(*button);
    if (!b.currentTitle().empty()) line += " title=" + quoted(b.currentTitle());
    // The title colour is always printed; the title, the images and the states appear only when
    // set.
    line += " titleColor=" + b.currentTitleColor().describe();
    if (b.currentImage()) line += " image=" + imageName(b.currentImage());
    if (b.currentBackgroundImage()) {
      line += " backgroundImage=" + imageName(b.currentBackgroundImage());
    }
    if (!b.isEnabled()) line += " enabled=NO";
    if (b.isSelected()) line += " selected";
    if (b.isHighlighted()) line += " highlighted";
    return;
  }
  if (auto* field = dynamic_cast<const TextField*>(&view)) {
    if (!field->text().empty()) {
      const std::string shown =
          field->isSecureTextEntry()
              ? [&] {
                  std::string bullets;
                  for (std::size_t i = 0; i < decodeUtf8(field->text()).size(); ++i) bullets += "•";
                  return bullets;
                }()
              : field->text();
      line += " text=" + quoted(shown);
    } else if (!field->placeholder().empty()) {
      line += " placeholder=" + quoted(field->placeholder());
    }
    // Bullets have no direction: a secure field's text does not count.
    if (field->text().empty() || !field->isSecureTextEntry()) {
      // The direction is taken from whichever string is on screen: the placeholder when the text
      // is empty, otherwise the text.
      line += direction(field->text().empty() ? field->placeholder() : field->text(),
                        field->textAlignment());
    }
    line += " color=" + field->textColor().describe();
    // "secure" is printed even for an empty field, whose line shows the placeholder instead of
    // bullets.
    if (field->isSecureTextEntry()) line += " secure";
    if (!field->isEnabled()) line += " enabled=NO";
    if (field->isFirstResponder()) line += " first-responder";
    return;
  }
  if (auto* label = dynamic_cast<const Label*>(&view)) {
    // Unlike a field or button title, a label's text, colour and font are always printed, even
    // when the text is empty.
    line += " text=" + quoted(label->text());
    line += " color=" + label->textColor().describe();
    line += " font=" + label->font().describe();
    // Only a count other than 1 is printed, so the usual single-line label adds nothing.
    if (label->numberOfLines() != 1) line += " lines=" + std::to_string(label->numberOfLines());
    if (label->attributedText()) line += runs(*label->attributedText());
    line += direction(label->text(), label->textAlignment());
    return;
  }
  if (auto* textView = dynamic_cast<const TextView*>(&view)) {
    line += " text=" + quoted(textView->text());
    if (textView->attributedText()) line += runs(*textView->attributedText());
    line += direction(textView->text(), textView->textAlignment());
    if (textView->isEditable()) line += " editable";
    if (textView->isFirstResponder()) line += " first-responder";
    return;
  }
  if (auto* imageView = dynamic_cast<const ImageView*>(&view)) {
    line += " image=" + imageName(imageView->image());
    return;
  }
  if (auto* progress = dynamic_cast<const ProgressView*>(&view)) {
    line += " progress=" + formatNumber(progress->progress());
    return;
  }
}

void dumpLine(const View& view, int depth, std::string& out) {
  // Two spaces per level: a view three levels below the starting view begins with six spaces.
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += view.className();
  if (!view.outletName().empty()) line += " '" + view.outletName() + "'";
  line += " " + describe(view.frame());
  if (auto* window = dynamic_cast<const Window*>(&view)) {
    if (window->windowLevel() != 0) line += " level=" + formatNumber(window->windowLevel());
    if (window->isKeyWindow()) line += " key";
  }
  // The owning controller's class name in angle brackets marks the view that controller owns.
  if (ViewController* owner = view.owningController()) line += " <" + owner->className() + ">";
  if (view.isHidden()) line += " hidden";
  if (view.alpha() != 1) line += " alpha=" + formatNumber(view.alpha());
  if (!view.backgroundColor().isClear()) line += " bg=" + view.backgroundColor().describe();
  if (view.tag() != 0) line += " tag=" + std::to_string(view.tag());
  // Labels and image views take no touches by default and every other view does, so only a
  // departure prints: a label with interaction on gives "touches=on", a button with it off gives
  // "touches=off".
  const bool touchesByDefault = dynamic_cast<const Label*>(&view) == nullptr &&
                                dynamic_cast<const ImageView*>(&view) == nullptr;
  if (view.isUserInteractionEnabled() != touchesByDefault) {
    line += view.isUserInteractionEnabled() ? " touches=on" : " touches=off";
  }
  const Layer& layer = view.layer();
  if (layer.cornerRadius != 0) line += " radius=" + formatNumber(layer.cornerRadius);
  if (layer.borderWidth != 0) {
    // The border colour follows the width with no separator.
    line += " border=" + formatNumber(layer.borderWidth) + layer.borderColor.describe();
  }
  // Scroll views clip by default and other views do not, so a scroll view with masksToBounds false
  // prints "clips=off" and a plain view with it true prints "clips".
  const bool clipsByDefault = dynamic_cast<const ScrollView*>(&view) != nullptr;
  if (layer.masksToBounds != clipsByDefault) line += layer.masksToBounds ? " clips" : " clips=off";
  if (layer.contents) line += " contents=" + imageName(layer.contents);
  if (!layer.animationKeys().empty()) {
    line += " animations=";
    // Each key is followed by ";" in the layer's order, e.g. "animations=position;opacity;".
    for (const auto& key : layer.animationKeys()) line += key + ";";
  }
  if (auto* scroll = dynamic_cast<const ScrollView*>(&view)) {
    // The offset appears only when it is not the zero point.
    if (scroll->contentOffset() != Point{}) line += " offset=" + describe(scroll->contentOffset());
  }
  if (!view.accessibilityLabel().empty()) {
    line += " label=" + quoted(view.accessibilityLabel());
  }
  // The type-specific content always comes last, after the common fields.
  describeContent(view, line);
  out += line + "\n";
}

void dumpTree(const View& view, int depth, const DumpOptions& options, std::string& out) {
  // Returning here drops the whole subtree, so a hidden container's visible children are not
  // printed either; the same holds for private parts.
  if (!options.includeHidden && view.isHidden()) return;
  if (!options.includePrivateParts && view.isPrivatePart()) return;
  dumpLine(view, depth, out);
  for (const auto& child : view.subviews()) dumpTree(*child, depth + 1, options, out);
}

}  // namespace

std::string dumpView(const View& view, const DumpOptions& options) {
  std::string out;
  // Depth starts at 0 for whatever view is given, so indentation is relative to that view, not to
  // its window.
  dumpTree(view, 0, options, out);
  return out;
}

std::string dumpWindows(const DumpOptions& options) {
  std::string out;
  // Every window starts again at depth 0, in the order windows() returns them.
  for (Window* w : Application::sharedApplication().windows()) dumpTree(*w, 0, options, out);
  return out;
}

}  // namespace platform::ui
