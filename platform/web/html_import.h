// HTML import into attributed text (initWithData:options:{HTML document}):
// only the text structure, colours and links survive.
//
// - Tags are stripped; <head>, <title>, <script>, <style>, <template> and
//   <noscript> are dropped with their content; comments and declarations too.
// - Block elements (p, div, h1-h6, ul, ol, li, tr, table, blockquote, pre,
//   section, ...) start and end on a line of their own; <br> is a line
//   break; <hr> ends the line; <li> starts with "• " (in <ol>: "1. ", "2. " ...);
//   table cells of a row are separated by a tab.
// - White space collapses to one space (not inside <pre>); spaces at the
//   start and end of lines, and line breaks at the start and end of the
//   text, are removed.
// - Entities: the common named ones (&amp; &lt; &gt; &quot; &apos; &nbsp;
//   &copy; &hellip; &mdash; ...) and numeric ones (&#169; &#xA9;); an unknown
//   entity stays as written.
// - <a href> gives its text the link attribute (the address, entities
//   decoded); <font color> and style="color: ..." (#rgb, #rrggbb,
//   rgb(), rgba(), basic colour names) give the foreground colour. Fonts,
//   bold and sizes are not kept.
// Any thread (pure function).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/graphics/color.h"
#include "platform/ui/text/attributed_string.h"

namespace platform::web {

ui::AttributedString attributedStringWithHTML(std::string_view html);
// The same for text as UTF-16 (what the screens encode the page into).
ui::AttributedString attributedStringWithHTML(std::u16string_view html);

// Decodes character references in a text.
std::string decodeHTMLEntities(std::string_view text);
// A CSS / HTML colour: "#rgb", "#rrggbb", "rgb(r,g,b)", "rgba(r,g,b,a)" or a
// basic colour name; empty when it is none of these.
std::optional<ui::Color> parseHTMLColor(std::string_view text);

}  // namespace platform::web
