/*
 * Converts HTML into an attributed string in one forward scan. Text runs go to a Builder, which
 * collapses whitespace except inside pre. Each tag is pushed onto, or popped off, a stack of open
 * elements. Comments, doctype-style markup and the content of elements such as script and style
 * are skipped. Block elements force line starts, list items get numbers or bullets, and table
 * cells are separated by tabs. Elements carrying a link or colour record a span when they close,
 * and Builder::finish applies the spans in opening order after trimming the ends.
 */
#include "platform/web/html_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/ui/text/utf16.h"

namespace platform::web {
namespace {

// Works byte by byte; the cast to unsigned char keeps bytes above 0x7F valid arguments for
// tolower.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Unlike std::isspace, vertical tab is not counted as space here.
bool isHTMLSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Lookup is case-sensitive, so upper and lower case accented names are listed separately;
// std::less<> lets a string_view body be looked up without building a string.
const std::map<std::string, char32_t, std::less<>>& namedEntities() {
  static const std::map<std::string, char32_t, std::less<>> entities = {
      {"amp", U'&'},      {"lt", U'<'},       {"gt", U'>'},      {"quot", U'"'},
      {"apos", U'\''},    {"nbsp", 0xA0},     {"copy", 0xA9},    {"reg", 0xAE},
      {"trade", 0x2122},  {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
      {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C}, {"rdquo", 0x201D},
      {"sbquo", 0x201A},  {"bdquo", 0x201E},  {"laquo", 0xAB},   {"raquo", 0xBB},
      {"bull", 0x2022},   {"middot", 0xB7},   {"euro", 0x20AC},  {"pound", 0xA3},
      {"yen", 0xA5},      {"cent", 0xA2},     {"times", 0xD7},   {"divide", 0xF7},
      {"deg", 0xB0},      {"plusmn", 0xB1},   {"sect", 0xA7},    {"para", 0xB6},
      {"iexcl", 0xA1},    {"iquest", 0xBF},   {"shy", 0xAD},     {"ensp", 0x2002},
      {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},  {"zwj", 0x200D},
      {"larr", 0x2190},   {"rarr", 0x2192},   {"uarr", 0x2191},  {"darr", 0x2193},
      {"hearts", 0x2665}, {"check", 0x2713},  {"aacute", 0xE1},  {"eacute", 0xE9},
      {"iacute", 0xED},   {"oacute", 0xF3},   {"uacute", 0xFA},  {"ntilde", 0xF1},
      {"uuml", 0xFC},     {"ouml", 0xF6},     {"auml", 0xE4},    {"szlig", 0xDF},
      {"ccedil", 0xE7},   {"egrave", 0xE8},   {"agrave", 0xE0},  {"ecirc", 0xEA},
      {"Aacute", 0xC1},   {"Eacute", 0xC9},   {"Ntilde", 0xD1},  {"Uuml", 0xDC},
      {"Ouml", 0xD6},     {"Auml", 0xC4},     {"Ccedil", 0xC7},
  };
  return entities;
}

// Decodes the reference starting at text[0] == '&'. Returns the decoded
// text and the number of bytes read, or nothing when it is not a reference.
std::optional<std::pair<std::string, std::size_t>> decodeReference(std::string_view text) {
  const std::size_t semicolon = text.find(';');
  // The body between '&' and ';' must be at least one byte, and the ';' must sit at index 32 or
  // less; otherwise the '&' stays literal.
  if (semicolon == std::string_view::npos || semicolon < 2 || semicolon > 32) return std::nullopt;
  const std::string_view body = text.substr(1, semicolon - 1);
  if (body.front() == '#') {
    std::uint32_t code = 0;
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // '&#;' and '&#x;' have no digits and stay as text.
    if (digits.empty()) return std::nullopt;
    auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // Every byte up to ';' must be a digit in the base, and overflow also fails. Example: '&#x41;'
    // parses 0x41 and consumes 6 bytes.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Zero, values past U+10FFFF and surrogates decode to U+FFFD rather than being rejected.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    return std::pair{ui::encodeUtf8(code), semicolon + 1};
  }
  const auto& entities = namedEntities();
  if (auto it = entities.find(body); it != entities.end()) {
    return std::pair{ui::encodeUtf8(it->second), semicolon + 1};
  }
  return std::nullopt;
}

const std::set<std::string, std::less<>>& blockElements() {
  static const std::set<std::string, std::less<>> names = {
      "address", "article",  "aside",      "blockquote", "center", "dd",    "div",   "dl",
      "dt",      "fieldset", "figcaption", "figure",     "footer", "form",  "h1",    "h2",
      "h3",      "h4",       "h5",         "h6",         "header", "li",    "main",  "nav",
      "ol",      "p",        "pre",        "section",    "table",  "tbody", "thead", "tfoot",
      "tr",      "ul",       "body",       "html",       "caption"};
  return names;
}

const std::set<std::string, std::less<>>& voidElements() {
  static const std::set<std::string, std::less<>> names = {
      "area",  "base", "br",   "col",   "embed",  "hr",    "img",
      "input", "link", "meta", "param", "source", "track", "wbr"};
  return names;
}

const std::set<std::string, std::less<>>& droppedElements() {
  static const std::set<std::string, std::less<>> names = {
      "head", "title", "script", "style", "template", "noscript", "iframe", "object", "svg"};
  return names;
}

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  std::map<std::string, std::string> attributes;  // names lower case, values decoded
};

// Parses the tag in text[0..] ('<' ... '>'); `length` gets the bytes read.
std::optional<Tag> parseTag(std::string_view text, std::size_t& length) {
  // Index 1 skips the '<'. A name must follow at once, so '< p>' is not a tag.
  std::size_t i = 1;
  Tag tag;
  if (i < text.size() && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const std::size_t nameStart = i;
  while (i < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' || text[i] == ':')) {
    ++i;
  }
  if (i == nameStart) return std::nullopt;
  tag.name = lower(text.substr(nameStart, i - nameStart));
  while (i < text.size() && text[i] != '>') {
    if (isHTMLSpace(text[i])) {
      ++i;
      continue;
    }
    // A '/' anywhere among the attributes marks the tag self-closing, not only one just before
    // '>'.
    if (text[i] == '/') {
      tag.selfClosing = true;
      ++i;
      continue;
    }
    const std::size_t keyStart = i;
    while (i < text.size() && !isHTMLSpace(text[i]) && text[i] != '=' && text[i] != '>' &&
           text[i] != '/') {
      ++i;
    }
    // The key is empty when the current byte is '='. Such an attribute still has its value read,
    // then is dropped below.
    std::string key = lower(text.substr(keyStart, i - keyStart));
    while (i < text.size() && isHTMLSpace(text[i])) ++i;
    std::string value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && isHTMLSpace(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        const std::size_t end = text.find(quote, i);
        // An unterminated quote invalidates the whole tag, and the caller then treats the '<' as
        // text.
        if (end == std::string_view::npos) return std::nullopt;
        value = decodeHTMLEntities(text.substr(i, end - i));
        i = end + 1;
      } else {
        const std::size_t valueStart = i;
        while (i < text.size() && !isHTMLSpace(text[i]) && text[i] != '>') ++i;
        value = decodeHTMLEntities(text.substr(valueStart, i - valueStart));
      }
    }
    // emplace keeps the first of duplicate attribute names.
    if (!key.empty()) tag.attributes.emplace(std::move(key), std::move(value));
  }
  // Running out of input before '>' fails the tag; on success, length includes the '>'.
  if (i >= text.size()) return std::nullopt;
  length = i + 1;
  return tag;
}

// Returns the parse of the first declaration whose trimmed, lower-cased property is 'color', even
// when that value fails to parse. Example: 'font-weight: bold; Color: #fff' gives white.
std::optional<ui::Color> colorFromStyle(std::string_view style) {
  std::size_t start = 0;
  while (start <= style.size()) {
    std::size_t end = style.find(';', start);
    if (end == std::string_view::npos) end = style.size();
    const std::string_view declaration = style.substr(start, end - start);
    if (auto colon = declaration.find(':'); colon != std::string_view::npos) {
      if (lower(trim(declaration.substr(0, colon))) == "color") {
        return parseHTMLColor(trim(declaration.substr(colon + 1)));
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

// Builds the text and remembers attribute spans by the order their
// elements opened, so inner elements override outer ones.
class Builder {
 public:
  // Whitespace sets pendingSpace_ instead of being written. One space goes out before the next
  // visible character, unless the output already ends in a break, space or tab. So 'a \n  b'
  // becomes 'a b'. In pre mode only '\r' is dropped.
  void addText(std::string_view raw, bool preformatted) {
    const std::string text = decodeHTMLEntities(raw);
    for (char c : text) {
      if (!preformatted && isHTMLSpace(c)) {
        pendingSpace_ = true;
        continue;
      }
      if (preformatted && c == '\r') continue;
      if (pendingSpace_ && !out_.empty() && out_.back() != '\n' && out_.back() != ' ' &&
          out_.back() != '\t') {
        append(" ");
      }
      pendingSpace_ = false;
      append(std::string_view(&c, 1));
    }
  }
  // Always appends, so consecutive br elements give blank lines; any pending space is discarded.
  void lineBreak() {
    append("\n");
    pendingSpace_ = false;
  }
  // A break unless the text is empty or already at a line start.
  void ensureLineStart() {
    pendingSpace_ = false;
    if (out_.empty() || out_.back() == '\n') return;
    lineBreak();
  }
  void appendRaw(std::string_view text) {
    pendingSpace_ = false;
    append(text);
  }
  // Positions are UTF-16 code units of the UTF-8 text; spans are recorded in these units.
  std::size_t position() const { return ui::utf16Length(out_); }
  // Where the next character will go: after a collapsed space still to come.
  std::size_t nextPosition() const {
    const bool spaceComes = pendingSpace_ && !out_.empty() && out_.back() != '\n' &&
                            out_.back() != ' ' && out_.back() != '\t';
    return position() + (spaceComes ? 1 : 0);
  }
  // The span runs from start to what has been written so far; empty spans are dropped.
  void addSpan(std::size_t order, std::size_t start, ui::TextAttributes attributes) {
    const std::size_t end = position();
    if (end > start) spans_.push_back({order, start, end, std::move(attributes)});
  }

  // The leading trim is counted in bytes but subtracted from UTF-16 positions. The two agree
  // because only ASCII newlines and spaces are removed.
  ui::AttributedString finish() {
    // Line breaks and spaces at the end go; so do those at the start.
    while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
    std::size_t lead = 0;
    while (lead < out_.size() && (out_[lead] == '\n' || out_[lead] == ' ')) ++lead;
    ui::AttributedString result(out_.substr(lead));
    // A stable sort by opening order applies outer elements first, so an inner element's colour or
    // link is applied later and wins.
    std::stable_sort(spans_.begin(), spans_.end(),
                     [](const Span& a, const Span& b) { return a.order < b.order; });
    for (const Span& span : spans_) {
      // Spans lying wholly in the trimmed lead are skipped, and those starting inside it are
      // clipped to 0.
      if (span.end <= lead) continue;
      const std::size_t start = span.start > lead ? span.start - lead : 0;
      result.addAttributes(span.attributes, {start, span.end - lead - start});
    }
    return result;
  }

 private:
  struct Span {
    std::size_t order;
    std::size_t start;
    std::size_t end;
    ui::TextAttributes attributes;
  };
  void append(std::string_view text) { out_.append(text); }

  std::string out_;
  bool pendingSpace_ = false;
  std::vector<Span> spans_;
};

// order is the element's opening index and start its text position. The counters are used only on
// ol/ul and tr entries.
struct OpenElement {
  std::string name;
  std::size_t order = 0;
  std::size_t start = 0;
  ui::TextAttributes attributes;
  int listCounter = 0;  // ol / ul: items seen
  int cellCounter = 0;  // tr: cells seen
};

class Importer {
 public:
  ui::AttributedString run(std::string_view html) {
    std::size_t i = 0;
    while (i < html.size()) {
      const std::size_t lt = html.find('<', i);
      const std::size_t textEnd = lt == std::string_view::npos ? html.size() : lt;
      if (textEnd > i) builder_.addText(html.substr(i, textEnd - i), preDepth_ > 0);
      if (lt == std::string_view::npos) break;
      i = markup(html, lt);
    }
    while (!stack_.empty()) close(stack_.size() - 1);
    return builder_.finish();
  }

 private:
  // Handles the markup at html[at] == '<'; returns where to go on.
  std::size_t markup(std::string_view html, std::size_t at) {
    const std::string_view rest = html.substr(at);
    if (rest.starts_with("<!--")) {
      const std::size_t end = html.find("-->", at + 4);
      // An unterminated comment swallows the rest of the input.
      return end == std::string_view::npos ? html.size() : end + 3;
    }
    if (rest.starts_with("<!") || rest.starts_with("<?")) {
      const std::size_t end = html.find('>', at);
      return end == std::string_view::npos ? html.size() : end + 1;
    }
    std::size_t length = 0;
    auto tag = parseTag(rest, length);
    if (!tag) {  // a lone '<' is text
      builder_.addText("<", preDepth_ > 0);
      return at + 1;
    }
    if (tag->closing) {
      closeTag(tag->name);
      return at + length;
    }
    // Content is skipped up to the next '</' followed case-insensitively by the element's name.
    // Without one, the rest of the input is dropped.
    if (droppedElements().contains(tag->name)) {
      const std::string closing = "</" + tag->name;
      std::size_t search = at + length;
      while (true) {
        const std::size_t end = html.find("</", search);
        if (end == std::string_view::npos) return html.size();
        if (lower(html.substr(end, closing.size())) == closing) {
          const std::size_t gt = html.find('>', end);
          return gt == std::string_view::npos ? html.size() : gt + 1;
        }
        search = end + 2;
      }
    }
    openTag(*tag);
    return at + length;
  }

  void openTag(const Tag& tag) {
    const std::string& name = tag.name;
    // br and hr return before anything is pushed, so they never need closing; hr only ends the
    // current line. Other void elements are ignored.
    if (name == "br") {
      builder_.lineBreak();
      return;
    }
    if (name == "hr") {
      builder_.ensureLineStart();
      return;
    }
    if (voidElements().contains(name)) return;
    // The line start comes before the list marker or cell tab, so an li begins on a fresh line
    // with its marker.
    if (blockElements().contains(name)) builder_.ensureLineStart();
    if (name == "li") listItem();
    if (name == "td" || name == "th") tableCell();
    if (name == "pre") ++preDepth_;
    OpenElement element;
    element.name = name;
    element.order = nextOrder_++;
    // nextPosition keeps a pending collapsed space before the element out of its span.
    element.start = builder_.nextPosition();
    if (name == "a") {
      if (auto it = tag.attributes.find("href");
          it != tag.attributes.end() && !it->second.empty()) {
        element.attributes.link = it->second;
      }
    }
    if (name == "font") {
      if (auto it = tag.attributes.find("color"); it != tag.attributes.end()) {
        element.attributes.foregroundColor = parseHTMLColor(it->second);
      }
    }
    // A style colour, checked after the font attribute, replaces it only when it parses.
    if (auto it = tag.attributes.find("style"); it != tag.attributes.end()) {
      if (auto color = colorFromStyle(it->second)) element.attributes.foregroundColor = color;
    }
    stack_.push_back(std::move(element));
    // A self-closing non-void tag such as '<div/>' closes at once, adding only its line starts.
    if (tag.selfClosing) close(stack_.size() - 1);
  }

  // Searches outward for the nearest list. An ol increments its counter and writes '1. ', '2. '
  // and so on; a nearer ul, or no list at all, gives a bullet.
  void listItem() {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      if (it->name == "ol") {
        builder_.appendRaw(std::to_string(++it->listCounter) + ". ");
        return;
      }
      if (it->name == "ul") break;
    }
    builder_.appendRaw("\u2022 ");
  }

  // In the nearest open row, the first cell writes nothing and each later one writes a tab, so
  // '<tr><td>a<td>b' gives 'a\tb'. A cell outside any row adds nothing.
  void tableCell() {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      if (it->name == "tr") {
        if (it->cellCounter++ > 0) builder_.appendRaw("\t");
        return;
      }
    }
  }

  // Closes the innermost open element of that name and everything opened inside it, so an unclosed
  // b inside a p ends at '</p>'.
  void closeTag(const std::string& name) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].name == name) {
        while (stack_.size() > i) close(stack_.size() - 1);
        return;
      }
    }
    // A stray closing tag of a block still ends its line.
    if (blockElements().contains(name)) builder_.ensureLineStart();
  }

  // The span is recorded before the block's line start, so the break falls outside the span.
  void close(std::size_t index) {
    OpenElement element = std::move(stack_[index]);
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
    if (!element.attributes.empty()) {
      builder_.addSpan(element.order, element.start, element.attributes);
    }
    if (element.name == "pre" && preDepth_ > 0) --preDepth_;
    if (blockElements().contains(element.name)) builder_.ensureLineStart();
  }

  Builder builder_;
  std::vector<OpenElement> stack_;
  std::size_t nextOrder_ = 0;
  int preDepth_ = 0;
};

// Returns -1 for any non-hex byte, which parseHTMLColor treats as failure.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Every comma-separated item must be a complete number, so an empty item, even from a trailing
// comma, fails the list. A trailing '%' scales by 2.55, so 100% maps to 255.
std::optional<std::vector<double>> numberList(std::string_view text) {
  std::vector<double> numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = trim(text.substr(start, end - start));
    bool percent = false;
    if (!item.empty() && item.back() == '%') {
      percent = true;
      item.remove_suffix(1);
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) return std::nullopt;
    numbers.push_back(percent ? value * 2.55 : value);
    start = end + 1;
  }
  return numbers;
}

}  // namespace

// A '&' that starts no recognised reference is copied as is. Decoded text is not rescanned, so
// '&amp;lt;' yields '&lt;'.
std::string decodeHTMLEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (auto decoded = decodeReference(text.substr(i))) {
        out += decoded->first;
        i += decoded->second;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// Trimming and lower-casing first make hex and names case-insensitive.
std::optional<ui::Color> parseHTMLColor(std::string_view raw) {
  const std::string text = lower(trim(raw));
  if (text.empty()) return std::nullopt;
  if (text[0] == '#') {
    const std::string_view hex = std::string_view(text).substr(1);
    std::vector<int> digits;
    for (char c : hex) {
      const int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      digits.push_back(d);
    }
    // Three digits are each multiplied by 17, so '#f80' becomes (255, 136, 0); six digits are read
    // in pairs; any other count fails.
    if (digits.size() == 3) {
      return ui::Color::rgb255(digits[0] * 17, digits[1] * 17, digits[2] * 17);
    }
    if (digits.size() == 6) {
      return ui::Color::rgb255(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3],
                               digits[4] * 16 + digits[5]);
    }
    return std::nullopt;
  }
  const bool rgba = text.starts_with("rgba(");
  if ((rgba || text.starts_with("rgb(")) && text.back() == ')') {
    const std::size_t open = text.find('(');
    auto numbers = numberList(std::string_view(text).substr(open + 1, text.size() - open - 2));
    // The text between '(' and the final ')' must hold exactly three numbers for rgb and four for
    // rgba.
    if (!numbers || numbers->size() != (rgba ? 4u : 3u)) return std::nullopt;
    // Channels are clamped to 0–255 and truncated, and alpha is clamped to 0–1. For example,
    // 'rgb(300, -5, 12.7)' gives (255, 0, 12).
    const auto channel = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0)); };
    return ui::Color::rgb255(channel((*numbers)[0]), channel((*numbers)[1]), channel((*numbers)[2]),
                             rgba ? std::clamp((*numbers)[3], 0.0, 1.0) : 1.0);
  }
  static const std::map<std::string, std::array<int, 3>, std::less<>> names = {
      {"black", {0, 0, 0}},        {"white", {255, 255, 255}}, {"red", {255, 0, 0}},
      {"green", {0, 128, 0}},      {"lime", {0, 255, 0}},      {"blue", {0, 0, 255}},
      {"yellow", {255, 255, 0}},   {"gray", {128, 128, 128}},  {"grey", {128, 128, 128}},
      {"silver", {192, 192, 192}}, {"maroon", {128, 0, 0}},    {"purple", {128, 0, 128}},
      {"fuchsia", {255, 0, 255}},  {"olive", {128, 128, 0}},   {"navy", {0, 0, 128}},
      {"teal", {0, 128, 128}},     {"aqua", {0, 255, 255}},    {"orange", {255, 165, 0}},
  };
  // Names not in this table yield nothing.
  if (auto it = names.find(text); it != names.end()) {
    return ui::Color::rgb255(it->second[0], it->second[1], it->second[2]);
  }
  return std::nullopt;
}

ui::AttributedString attributedStringWithHTML(std::string_view html) {
  return Importer().run(html);
}

// UTF-16 input is converted to UTF-8 and then parsed by the UTF-8 overload.
ui::AttributedString attributedStringWithHTML(std::u16string_view html) {
  return attributedStringWithHTML(ui::toUtf8(html));
}

}  // namespace platform::web
