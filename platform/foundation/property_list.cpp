#include "platform/foundation/property_list.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/binary_plist_check.h"
#include "platform/foundation/file_manager.h"

namespace platform::plist {

namespace {

// Deeper trees are refused (values are freed and printed recursively).
constexpr std::size_t kMaxDepth = 512;

struct NodeDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

enum class Form { Binary, Xml };

// libplist converts strings to UTF-16 for the binary form and copies them as
// they are into XML, so invalid UTF-8 is replaced with U+FFFD first.
std::string validUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
      min = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      min = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      min = 0x10000;
    }
    bool ok = length > 0 && i + length <= s.size();
    char32_t cp = length == 1 ? lead : (lead & (0x7f >> length));
    for (std::size_t k = 1; ok && k < length; ++k) {
      ok = (byte(i + k) & 0xc0) == 0x80;
      cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    if (ok && length > 1) ok = cp >= min && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
    if (ok) {
      out.append(s, i, length);
      i += length;
    } else {
      out += "\xef\xbf\xbd";
      ++i;
    }
  }
  return out;
}

// Dates are kept as whole microseconds since 2001, within the library's range
// of 32-bit seconds. The library stores a date as the double
// `sec + usec / 1e6` and hands it out as seconds truncated toward zero and the
// truncated magnitude of the fraction; that loses the sign of a date less than
// a second before 2001 and, when the double lies just below the microsecond it
// was made from, that microsecond. So dates are read from the exact double
// and rounded to the nearest microsecond.
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kReferenceMicros1970 =
    static_cast<std::int64_t>(Date::kReferenceDate1970) * kMicrosPerSecond;
constexpr std::int64_t kEarliestMicros =
    std::int64_t{std::numeric_limits<std::int32_t>::min()} * kMicrosPerSecond;
constexpr std::int64_t kLatestMicros =
    std::int64_t{std::numeric_limits<std::int32_t>::max()} * kMicrosPerSecond + kMicrosPerSecond -
    1;

// The nearest whole microsecond to `seconds` since 2001, clamped to the
// library's range (NaN is 2001 itself). Whole and fractional parts are
// converted apart so that the fraction keeps every digit.
std::int64_t microsSince2001(double seconds, double offset = 0) {
  if (std::isnan(seconds)) return 0;
  const double lowest = offset + double(std::numeric_limits<std::int32_t>::min()) - 1;
  const double highest = offset + double(std::numeric_limits<std::int32_t>::max()) + 1;
  seconds = std::clamp(seconds, lowest, highest);
  const double whole = std::floor(seconds);
  const std::int64_t micros = static_cast<std::int64_t>(whole) * kMicrosPerSecond +
                              std::llround((seconds - whole) * 1e6) -
                              static_cast<std::int64_t>(offset) * kMicrosPerSecond;
  return std::clamp(micros, kEarliestMicros, kLatestMicros);
}

// XML lists hold whole seconds: the second the date lies in is written.
plist_t newDateNode(const Date& date, Form form) {
  const std::int64_t micros = microsSince2001(date.since1970, Date::kReferenceDate1970);
  std::int64_t seconds = micros / kMicrosPerSecond;
  std::int64_t fraction = micros % kMicrosPerSecond;
  if (fraction < 0) {
    seconds -= 1;
    fraction += kMicrosPerSecond;
  }
  if (form == Form::Xml) fraction = 0;
  return plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(fraction));
}

// A date node alone writes as a one-object binary list: the header, the
// marker 0x33 and the date's double in 8 big-endian bytes.
std::optional<double> storedSeconds(plist_t node) {
  Node copy(plist_copy(node));
  char* data = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(copy.get(), &data, &length);
  if (!data) return std::nullopt;
  std::optional<double> seconds;
  constexpr std::uint32_t kObject = 8;
  if (length >= kObject + 9 && static_cast<unsigned char>(data[kObject]) == 0x33) {
    std::uint64_t bits = 0;
    for (std::uint32_t i = 1; i <= 8; ++i) {
      bits = (bits << 8) | static_cast<unsigned char>(data[kObject + i]);
    }
    seconds = std::bit_cast<double>(bits);
  }
  plist_to_bin_free(data);
  return seconds;
}

Date dateOfNode(plist_t node) {
  double seconds = 0;
  if (auto stored = storedSeconds(node)) {
    seconds = *stored;
  } else {
    // Not expected; the library's own view, with the fraction given its sign.
    std::int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    seconds = sec + (sec < 0 ? -usec : usec) / 1e6;
  }
  // Whole microseconds are exact in an int64; one division rounds them to
  // the nearest double.
  const std::int64_t micros = kReferenceMicros1970 + microsSince2001(seconds);
  return Date{static_cast<double>(micros) / 1e6};
}

// The library builds an XML list's whole tree before it can be checked and
// frees it recursively, so a list nested a few hundred thousand levels deep
// overflows the stack. The text's element nesting is measured first, the way
// the library reads it: comments, CDATA sections, processing instructions and
// the document type are skipped, a tag runs to the first '>' outside double
// quotes and one ending in "/>" is empty. The <plist> element and a leaf's
// own element come on top of the containers, hence the two extra levels;
// fromNode holds the exact limit on the tree that is built.
constexpr std::size_t kMaxXmlElementDepth = kMaxDepth + 2;

// The position just past `marker` found from `from`, or npos.
std::size_t pastMarker(std::string_view text, std::size_t from, std::string_view marker) {
  const std::size_t at = text.find(marker, from);
  return at == std::string_view::npos ? at : at + marker.size();
}

// The position just past the tag starting at `open` (its '<'), or npos.
std::size_t pastTag(std::string_view text, std::size_t open) {
  bool quoted = false;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '>' && !quoted) return i + 1;
  }
  return std::string_view::npos;
}

// The position just past the document type declaration at `open`: its first
// '>', or the "]>" ending an internal subset opened before that.
std::size_t pastDocumentType(std::string_view text, std::size_t open) {
  const std::size_t end = text.find_first_of("[>", open);
  if (end == std::string_view::npos) return end;
  return text[end] == '>' ? end + 1 : pastMarker(text, end, "]>");
}

// True when the XML text opens more than kMaxXmlElementDepth elements at
// once. A construct left open ends the scan; the library refuses it.
bool xmlNestedTooDeep(std::string_view text) {
  std::size_t depth = 0;
  std::size_t at = text.find('<');
  while (at != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    std::size_t next = 0;
    if (rest.starts_with("<!--")) {
      next = pastMarker(text, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      next = pastMarker(text, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      next = pastMarker(text, at + 1, "?>");
    } else if (rest.starts_with("<!")) {
      next = pastDocumentType(text, at);
    } else {
      next = pastTag(text, at);
      if (next == std::string_view::npos) break;
      if (rest.starts_with("</")) {
        if (depth > 0) --depth;
      } else if (text[next - 2] != '/' && ++depth > kMaxXmlElementDepth) {
        return true;
      }
    }
    if (next == std::string_view::npos) break;
    at = text.find('<', next);
  }
  return false;
}

plist_t toNode(const Value& value, std::size_t depth, Form form) {
  if (depth > kMaxDepth) return nullptr;
  switch (value.type()) {
    case Value::Type::Null:
      return plist_new_uid(0);
    case Value::Type::Bool:
      return plist_new_bool(*value.asBool() ? 1 : 0);
    case Value::Type::Integer:
      return plist_new_uint(static_cast<std::uint64_t>(*value.asInteger()));
    case Value::Type::Real:
      return plist_new_real(*value.asReal());
    case Value::Type::String:
      return plist_new_string(validUtf8(*value.asString()).c_str());
    case Value::Type::Bytes: {
      const Bytes& bytes = *value.asBytes();
      return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Value::Type::Date:
      return newDateNode(*value.asDate(), form);
    case Value::Type::Array: {
      Node array(plist_new_array());
      for (const Value& element : *value.asArray()) {
        plist_t item = toNode(element, depth + 1, form);
        if (!item) return nullptr;
        plist_array_append_item(array.get(), item);
      }
      return array.release();
    }
    case Value::Type::Dictionary: {
      Node dict(plist_new_dict());
      for (const auto& [key, element] : *value.asDictionary()) {
        plist_t item = toNode(element, depth + 1, form);
        if (!item) return nullptr;
        plist_dict_set_item(dict.get(), validUtf8(key).c_str(), item);
      }
      return dict.release();
    }
  }
  return nullptr;
}

std::optional<Value> fromNode(plist_t node, std::size_t depth) {
  if (!node || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      std::uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value(static_cast<long long>(u));  // negative numbers are stored two's complement
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return Value(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* data = plist_get_data_ptr(node, &length);
      const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
      return Value(data ? Bytes(begin, begin + length) : Bytes());
    }
    case PLIST_DATE:
      return Value(dateOfNode(node));
    case PLIST_UID: {
      std::uint64_t uid = 0;
      plist_get_uid_val(node, &uid);
      if (uid == 0) return Value();
      return Value(static_cast<unsigned long long>(uid));
    }
    case PLIST_ARRAY: {
      Array array;
      const std::uint32_t count = plist_array_get_size(node);
      array.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        auto element = fromNode(plist_array_get_item(node, i), depth + 1);
        if (!element) return std::nullopt;
        array.push_back(std::move(*element));
      }
      return Value(std::move(array));
    }
    case PLIST_DICT: {
      Dictionary dict;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      if (!iter) return std::nullopt;
      std::optional<Value> result;
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        auto element = fromNode(item, depth + 1);
        if (!element || !key) ok = false;
        if (ok) dict.set(key, std::move(*element));
        std::free(key);
        if (!ok) break;
      }
      std::free(iter);
      if (!ok) return std::nullopt;
      // A lone {"CF$UID": n} is how XML spells a UID (our null when 0).
      if (dict.size() == 1) {
        if (const Value* uid = dict.get("CF$UID"); uid && uid->isInteger()) {
          if (*uid->asInteger() == 0) return Value();
        }
      }
      return Value(std::move(dict));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Value> read(const Bytes& data) {
  std::string ignored;
  return read(data, ignored);
}

std::optional<Value> read(const Bytes& data, std::string& error) {
  if (data.empty()) {
    error = "empty property list";
    return std::nullopt;
  }
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
    error = "property list larger than 4 GiB";
    return std::nullopt;
  }
  // The library trusts binary lists too far (a NUL in a UTF-16 key aborts
  // it): only lists that pass the structural check reach it. XML lists
  // nested too deeply are refused before the library builds their tree.
  if (looksBinary(data)) {
    BinaryCheckLimits limits;
    limits.maxDepth = kMaxDepth;
    if (auto problem = checkBinary(data, limits)) {
      error = "binary property list: " + *problem;
      return std::nullopt;
    }
  } else if (xmlNestedTooDeep(
                 std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) {
    error = "XML property list nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  // A terminating zero beyond the given length, for the text parser.
  std::string buffer(reinterpret_cast<const char*>(data.data()), data.size());
  plist_t root = nullptr;
  plist_from_memory(buffer.data(), static_cast<std::uint32_t>(data.size()), &root);
  if (!root) {
    error = "malformed property list";
    return std::nullopt;
  }
  Node owner(root);
  auto value = fromNode(root, 0);
  if (!value) error = "property list holds unsupported or too deeply nested values";
  return value;
}

std::optional<Value> readFile(const std::filesystem::path& path) {
  const auto data = FileManager::contentsAtPath(path);
  if (!data) return std::nullopt;
  return read(*data);
}

Bytes writeBinary(const Value& value) {
  Node root(toNode(value, 0, Form::Binary));
  if (!root) return {};
  char* data = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root.get(), &data, &length);
  if (!data) return {};
  Bytes bytes(reinterpret_cast<std::uint8_t*>(data),
              reinterpret_cast<std::uint8_t*>(data) + length);
  plist_to_bin_free(data);
  return bytes;
}

std::string writeXml(const Value& value) {
  Node root(toNode(value, 0, Form::Xml));
  if (!root) return {};
  char* text = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &text, &length);
  if (!text) return {};
  std::string xml(text, length);
  plist_to_xml_free(text);
  return xml;
}

bool writeFileAtomically(const std::filesystem::path& path, const Value& value, bool binary) {
  Bytes bytes = binary ? writeBinary(value) : toBytes(writeXml(value));
  if (bytes.empty()) return false;
  return FileManager::writeAtomically(path, bytes);
}

}  // namespace platform::plist
