/*
 * Implements the dynamic Value and its insertion-ordered Dictionary. A Value keeps a type tag, a
 * union for the scalar kinds and separate members for string, bytes, array and dictionary. Copy
 * and move go through copyFrom and moveFrom, and assignment first takes the source into a
 * temporary because the source may live inside the value being overwritten. The conversions and
 * description follow the header's rules, with local helpers formatting reals, dates, bytes and
 * nested collections. A Dictionary shares one Storage between copies through a shared_ptr and
 * copies it on the first change (ownStorage); past kIndexThreshold entries a Storage also keeps an
 * open-addressed hash index of entry positions.
 */
#include "platform/foundation/value.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "platform/foundation/short_decimal.h"

namespace platform {

// Each character becomes one byte as it is, with no encoding step; toString is the inverse.
Bytes toBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::string toString(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// ---- construction, copy, move ----

Value::Value() : i_(0) {}
Value::Value(std::nullptr_t) : i_(0) {}
Value::Value(bool b) : type_(Type::Bool), b_(b) {}
Value::Value(int i) : type_(Type::Integer), i_(i) {}
Value::Value(long i) : type_(Type::Integer), i_(i) {}
Value::Value(long long i) : type_(Type::Integer), i_(i) {}
Value::Value(unsigned i) : type_(Type::Integer), i_(i) {}
// Goes through the unsigned long long constructor so that values above the long long maximum
// become reals there as well.
Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
Value::Value(unsigned long long i) {
  // Beyond the signed range a number becomes a real, as JSON numbers do.
  if (i > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
    // For example 18446744073709551615 is stored as the double 1.8446744073709552e19, so the low
    // digits are lost.
    type_ = Type::Real;
    d_ = static_cast<double>(i);
  } else {
    type_ = Type::Integer;
    i_ = static_cast<long long>(i);
  }
}
Value::Value(double d) : type_(Type::Real), d_(d) {}
// A null pointer gives an empty string.
Value::Value(const char* s) : type_(Type::String), i_(0), s_(s ? s : "") {}
Value::Value(std::string s) : type_(Type::String), i_(0), s_(std::move(s)) {}
Value::Value(std::string_view s) : type_(Type::String), i_(0), s_(s) {}
Value::Value(Bytes b) : type_(Type::Bytes), i_(0), bytes_(std::move(b)) {}
Value::Value(Date d) : type_(Type::Date), date_(d) {}
// Collections live on the heap: copyFrom copies them deeply, and moveFrom only hands over the
// pointer.
Value::Value(Array a) : type_(Type::Array), i_(0), array_(std::make_unique<Array>(std::move(a))) {}
Value::Value(Dictionary d)
    : type_(Type::Dictionary), i_(0), dict_(std::make_unique<Dictionary>(std::move(d))) {}

// Starts as null (i_ zero, default Null tag) so that copyFrom writes onto a known state.
Value::Value(const Value& other) : i_(0) {
  copyFrom(other);
}
Value::Value(Value&& other) noexcept : i_(0) {
  moveFrom(std::move(other));
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);  // other may live inside this value
    // The copy is made before destroy, so if copying throws, this value is left as it was.
    destroy();
    moveFrom(std::move(copy));
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    Value taken;
    taken.moveFrom(std::move(other));  // other may live inside this value
    destroy();
    moveFrom(std::move(taken));
  }
  return *this;
}

// The members free themselves, and the union holds only trivially destructible types.
Value::~Value() = default;

// Empties every payload member, releasing string and bytes capacity, and resets to null. It runs
// before moveFrom, which sets only the new type's member, so that the old type's payload does not
// linger beside it.
void Value::destroy() {
  s_.clear();
  s_.shrink_to_fit();
  bytes_.clear();
  bytes_.shrink_to_fit();
  array_.reset();
  dict_.reset();
  type_ = Type::Null;
  i_ = 0;
}

// Sets the tag and only the member of that type, so the other members must already be empty, as
// after construction or destroy. A nested Dictionary is copied with its own copy constructor,
// which may share its storage.
void Value::copyFrom(const Value& other) {
  type_ = other.type_;
  switch (other.type_) {
    case Type::Null:
      i_ = 0;
      break;
    case Type::Bool:
      b_ = other.b_;
      break;
    case Type::Integer:
      i_ = other.i_;
      break;
    case Type::Real:
      d_ = other.d_;
      break;
    case Type::Date:
      date_ = other.date_;
      break;
    case Type::String:
      s_ = other.s_;
      break;
    case Type::Bytes:
      bytes_ = other.bytes_;
      break;
    case Type::Array:
      array_ = std::make_unique<Array>(*other.array_);
      break;
    case Type::Dictionary:
      dict_ = std::make_unique<Dictionary>(*other.dict_);
      break;
  }
}

// Like copyFrom but takes the payload, then leaves `other` null so that its tag never names a
// member that was moved out.
void Value::moveFrom(Value&& other) noexcept {
  type_ = other.type_;
  switch (other.type_) {
    case Type::Null:
      i_ = 0;
      break;
    case Type::Bool:
      b_ = other.b_;
      break;
    case Type::Integer:
      i_ = other.i_;
      break;
    case Type::Real:
      d_ = other.d_;
      break;
    case Type::Date:
      date_ = other.date_;
      break;
    case Type::String:
      s_ = std::move(other.s_);
      break;
    case Type::Bytes:
      bytes_ = std::move(other.bytes_);
      break;
    case Type::Array:
      array_ = std::move(other.array_);
      break;
    case Type::Dictionary:
      dict_ = std::move(other.dict_);
      break;
  }
  other.type_ = Type::Null;
  other.i_ = 0;
}

// ---- typed access ----

const Bytes* Value::asBytes() const {
  return isBytes() ? &bytes_ : nullptr;
}
const Date* Value::asDate() const {
  return isDate() ? &date_ : nullptr;
}
const Array* Value::asArray() const {
  return isArray() ? array_.get() : nullptr;
}
Array* Value::asArray() {
  return isArray() ? array_.get() : nullptr;
}
const Dictionary* Value::asDictionary() const {
  return isDictionary() ? dict_.get() : nullptr;
}
Dictionary* Value::asDictionary() {
  return isDictionary() ? dict_.get() : nullptr;
}

const Value* Value::get(std::string_view key) const {
  return isDictionary() ? dict_->get(key) : nullptr;
}

const Value* Value::at(std::size_t index) const {
  if (!isArray() || index >= array_->size()) return nullptr;
  return &(*array_)[index];
}

// Each key descends one level through get, which gives null for a non-dictionary, so a path
// through a scalar ends in null. An empty key list returns this value itself.
const Value* Value::path(std::initializer_list<std::string_view> keys) const {
  const Value* current = this;
  for (std::string_view key : keys) {
    current = current->get(key);
    if (!current) return nullptr;
  }
  return current;
}

// ---- conversions ----

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skipSpace(std::string_view s, std::size_t i = 0) {
  while (i < s.size() && isSpace(s[i])) ++i;
  return i;
}

// Example: "  -007" skips the spaces, the sign and the zeros and stops at '7', so it is true.
// "000" runs out and is false, and "0x1" stops at 'x' and is false.
bool stringBool(std::string_view s) {
  std::size_t i = skipSpace(s);
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  const char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Anything after the leading digits is ignored, and a string without digits gives 0. Example:
// "-9223372036854775808" ends at exactly kMin and is returned as it is. The same digits without
// the sign also reach kMin and are clamped to the maximum.
long long stringInteger(std::string_view s) {
  std::size_t i = skipSpace(s);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Accumulate as a negative number so that the minimum fits; clamp on overflow.
  constexpr long long kMin = std::numeric_limits<long long>::min();
  long long value = 0;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    const int digit = s[i] - '0';
    // The quotient is negative, so division rounds it up (toward zero). For an integer value, that
    // makes this test the same as value * 10 - digit < kMin.
    if (value < (kMin + digit) / 10) {
      return negative ? kMin : std::numeric_limits<long long>::max();
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<long long>::max() : -value;
}

// from_chars does not accept a leading '+', so it is skipped here. Text after the number is
// ignored, and a string with no number gives 0.0.
double stringDouble(std::string_view s) {
  std::size_t i = skipSpace(s);
  if (i < s.size() && s[i] == '+') ++i;
  double value = 0;
  const auto result = std::from_chars(s.data() + i, s.data() + s.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow gives infinity and underflow zero, as strtod decides.
    const std::string digits(s.substr(i, static_cast<std::size_t>(result.ptr - (s.data() + i))));
    return std::strtod(digits.c_str(), nullptr);
  }
  return result.ec == std::errc() ? value : 0.0;
}

// NaN gives 0, and values at or past the long long limits clamp, because casting them would be
// undefined. Inside the range the cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
long long realToInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

// A real's description: its shortest round-trip text (short_decimal.h).
std::string realText(double d) {
  char buffer[kRealTextRoom];
  return std::string(buffer, writeShortestReal(buffer, d));
}

// Only whole seconds print. floor puts -0.5 in the second before 1970, and 0 prints "1970-01-01
// 00:00:00 +0000". Values that are not finite, or that fall outside the fixed range, print
// "(invalid date)" before gmtime_r is asked.
std::string dateText(const Date& date) {
  const double seconds = std::floor(date.since1970);
  if (!std::isfinite(seconds) || seconds > 253402300799.0 || seconds < -62135596800.0) {
    return "(invalid date)";
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return "(invalid date)";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buffer;
}

// Two lowercase hex digits per byte, high nibble first: 0x0a gives "0a".
void appendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < count; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xf];
  }
}

// "{length = 3, bytes = 0x010203}"; longer data shows its first 16 and last
// 8 bytes in groups of four: "0x00010203 04050607 08090a0b 0c0d0e0f ... 18191a1b 1c1d1e1f }".
std::string bytesText(const Bytes& bytes) {
  // The long form shows 16 + 8 = 24 bytes, so data up to 24 bytes is shown whole and the short
  // form is used only when bytes would be left out.
  std::string out = "{length = " + std::to_string(bytes.size()) + ", bytes = 0x";
  if (bytes.size() <= 24) {
    appendHex(out, bytes.data(), bytes.size());
    out += "}";
    return out;
  }
  for (std::size_t group = 0; group < 4; ++group) {
    if (group) out += ' ';
    appendHex(out, bytes.data() + group * 4, 4);
  }
  out += " ... ";
  const std::uint8_t* tail = bytes.data() + bytes.size() - 8;
  appendHex(out, tail, 4);
  out += ' ';
  appendHex(out, tail + 4, 4);
  out += " }";
  return out;
}

// Decodes one UTF-8 sequence at s[i]; U+FFFD for an invalid one.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  int length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xe0) == 0xc0) {
    length = 2;
    cp = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    cp = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    ++i;
    return 0xfffd;
  }
  // A sequence cut short by the end of the string, or one with a byte that is not a continuation
  // (10xxxxxx), gives U+FFFD. It advances by one byte only, so the next byte is decoded afresh.
  if (i + length > s.size()) {
    ++i;
    return 0xfffd;
  }
  // Example: E2 82 AC starts with cp = 2, becomes 0x82 after the second byte and 0x20AC after the
  // third.
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3f);
  }
  i += length;
  return cp;
}

// Strings inside collections print as old-style property-list strings:
// quoted unless made only of letters, digits and "_$+/:.-"; non-ASCII
// characters as \Uxxxx (UTF-16 units).
std::string quotedIfNeeded(std::string_view s) {
  const auto plain = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
  };
  // An empty string is not plain, so it prints as a pair of quotes.
  if (!s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return plain(c); })) {
    return std::string(s);
  }
  std::string out = "\"";
  char buffer[16];
  for (std::size_t i = 0; i < s.size();) {
    const char32_t cp = decodeUtf8(s, i);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Other control characters become three-digit octal escapes: 0x1b gives \033.
        if (cp < 0x20 || cp == 0x7f) {
          std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(cp));
          out += buffer;
        } else if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
          std::snprintf(buffer, sizeof buffer, "\\U%04x", static_cast<unsigned>(cp));
          out += buffer;
        } else {
          // Characters above U+FFFF become a surrogate pair. U+1F600 gives v = 0xF600, high 0xd83d
          // and low 0xde00, printed as \Ud83d\Ude00.
          const char32_t v = cp - 0x10000;
          std::snprintf(buffer, sizeof buffer, "\\U%04x\\U%04x",
                        static_cast<unsigned>(0xd800 + (v >> 10)),
                        static_cast<unsigned>(0xdc00 + (v & 0x3ff)));
          out += buffer;
        }
    }
  }
  out += '"';
  return out;
}

void describeInto(std::string& out, const Value& value, int level);

// Strings and dates are quoted when needed, and null shows as a quoted "<null>". Numbers and bytes
// show their description, and nested collections recurse one level deeper.
std::string elementText(const Value& value, int level) {
  if (const std::string* s = value.asString()) return quotedIfNeeded(*s);
  if (const Date* d = value.asDate()) return quotedIfNeeded(dateText(*d));
  if (value.isNull()) return "\"<null>\"";
  std::string text;
  describeInto(text, value, level);
  return text;
}

// Collections print as the platform's description does: each nesting level
// adds four spaces, and a nested collection starts with its own indent after
// the parent's ("key =     {").
void describeInto(std::string& out, const Value& value, int level) {
  const std::string indent(static_cast<std::size_t>(level) * 4, ' ');
  if (const Array* array = value.asArray()) {
    out += indent + "(\n";
    for (std::size_t i = 0; i < array->size(); ++i) {
      out += indent + "    " + elementText((*array)[i], level + 1);
      out += i + 1 < array->size() ? ",\n" : "\n";
    }
    out += indent + ")";
    return;
  }
  if (const Dictionary* dict = value.asDictionary()) {
    // Keys in ascending order, as the platform lists string keys.
    std::vector<const Dictionary::Entry*> entries;
    for (const auto& entry : *dict) entries.push_back(&entry);
    // Byte-wise string order. Keys in a dictionary are unique, so the sort only fixes a defined
    // order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
    out += indent + "{\n";
    for (const auto* entry : entries) {
      out += indent + "    " + quotedIfNeeded(entry->first) + " = " +
             elementText(entry->second, level + 1) + ";\n";
    }
    out += indent + "}";
    return;
  }
  // Numbers and bytes reach this line through elementText and print their plain description.
  out += value.description();
}

}  // namespace

// A NaN real is true, since it compares unequal to zero. Null, bytes, dates and collections are
// false.
bool Value::boolValue() const {
  switch (type_) {
    case Type::Bool:
      return b_;
    case Type::Integer:
      return i_ != 0;
    case Type::Real:
      return d_ != 0;
    case Type::String:
      return stringBool(s_);
    default:
      return false;
  }
}

long long Value::integerValue() const {
  switch (type_) {
    case Type::Bool:
      return b_ ? 1 : 0;
    case Type::Integer:
      return i_;
    case Type::Real:
      return realToInteger(d_);
    case Type::String:
      return stringInteger(s_);
    default:
      return 0;
  }
}

// Integers beyond 2^53 round to the nearest double.
double Value::doubleValue() const {
  switch (type_) {
    case Type::Bool:
      return b_ ? 1.0 : 0.0;
    case Type::Integer:
      return static_cast<double>(i_);
    case Type::Real:
      return d_;
    case Type::String:
      return stringDouble(s_);
    default:
      return 0.0;
  }
}

// Booleans count as numbers here, so true gives "1".
std::optional<std::string> Value::stringValue() const {
  if (isString()) return s_;
  if (isNumber()) return description();
  return std::nullopt;
}

// Collections print from nesting level 0, so their outer brackets carry no indent.
std::string Value::description() const {
  switch (type_) {
    case Type::Null:
      return "<null>";
    case Type::Bool:
      return b_ ? "1" : "0";
    case Type::Integer:
      return std::to_string(i_);
    case Type::Real:
      return realText(d_);
    case Type::String:
      return s_;
    case Type::Bytes:
      return bytesText(bytes_);
    case Type::Date:
      return dateText(date_);
    case Type::Array:
    case Type::Dictionary: {
      std::string out;
      describeInto(out, *this, 0);
      return out;
    }
  }
  // Reached only if type_ holds a value outside the enumeration.
  return {};
}

// Types must match exactly: the integer 1 and the real 1.0 are unequal, and a NaN real is unequal
// to itself. Dictionaries compare without regard to order.
bool Value::operator==(const Value& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::Null:
      return true;
    case Type::Bool:
      return b_ == other.b_;
    case Type::Integer:
      return i_ == other.i_;
    case Type::Real:
      return d_ == other.d_;
    case Type::String:
      return s_ == other.s_;
    case Type::Bytes:
      return bytes_ == other.bytes_;
    case Type::Date:
      return date_ == other.date_;
    case Type::Array:
      return *array_ == *other.array_;
    case Type::Dictionary:
      return *dict_ == *other.dict_;
  }
  return false;
}

std::string describe(const Value* value) {
  return value ? value->description() : "(null)";
}

std::string describe(const std::optional<Value>& value) {
  return value ? value->description() : "(null)";
}

// ---- Dictionary ----

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  // Goes through set, so a repeated key keeps its first position and takes the last value.
  for (const auto& entry : entries) set(entry.first, entry.second);
}

// An empty source leaves this dictionary without storage. A shareable storage is shared by
// pointer. One that has handed out mutable references is copied at once, entries and index
// together, so later writes through those references are not seen here.
Dictionary::Dictionary(const Dictionary& other) {
  if (!other.storage_) return;
  adopt(other.storage_->shareable
            ? other.storage_
            : std::make_shared<Storage>(Storage{other.storage_->entries, other.storage_->index}));
}

// adopt(nullptr) also points the source's entries_ back at noEntries_. A plain move would leave
// entries_ pointing into the storage now owned here.
Dictionary::Dictionary(Dictionary&& other) noexcept {
  adopt(std::move(other.storage_));
  other.adopt(nullptr);
}

Dictionary& Dictionary::operator=(const Dictionary& other) {
  // The temporary applies the share-or-copy rule of the copy constructor.
  if (this != &other) *this = Dictionary(other);
  return *this;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  if (this != &other) {
    // `other` may live in this dictionary's entries: it is left before they go.
    std::shared_ptr<Storage> taken = std::move(other.storage_);
    other.adopt(nullptr);
    adopt(std::move(taken));
  }
  return *this;
}

// Keeps entries_ non-null at all times, which size() and const iteration rely on.
void Dictionary::adopt(std::shared_ptr<Storage> storage) {
  storage_ = std::move(storage);
  entries_ = storage_ ? &storage_->entries : &noEntries_;
}

// There are three cases. Without storage, a fresh one is made. A storage with other owners is
// copied, entries and index, so the others keep their view. A sole owner is changed in place.
Dictionary::Storage& Dictionary::ownStorage() {
  if (!storage_) {
    adopt(std::make_shared<Storage>());
  } else if (storage_.use_count() > 1) {
    adopt(std::make_shared<Storage>(Storage{storage_->entries, storage_->index}));
  } else {
    // The last other owner may have let go on another thread: its reads of
    // the entries come before the changes made here.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *storage_;
}

// Used by the non-const get, begin and end, the paths that hand out mutable references.
std::vector<Dictionary::Entry>& Dictionary::mutableEntries() {
  Storage& own = ownStorage();
  if (own.shareable) own.shareable = false;  // once: readers that only look do not write
  return own.entries;
}

namespace {

std::size_t keyHash(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

}  // namespace

// With an index, probing moves slot by slot from the key's hash slot until it finds the key or a
// free slot (0). The table is always at least twice the entries, so a free slot exists and the
// probe ends. Without an index, the entries are searched in order.
std::size_t Dictionary::Storage::find(std::string_view key) const {
  if (!index.empty()) {
    // The size is a power of two, so & mask acts as the remainder: with 64 slots a hash of 130
    // starts at slot 2, and probing past 63 wraps to 0.
    const std::size_t mask = index.size() - 1;
    for (std::size_t slot = keyHash(key) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t entry = index[slot];
      if (entry == 0) return entries.size();
      if (entries[entry - 1].first == key) return entry - 1;
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].first == key) return i;
  }
  return entries.size();
}

void Dictionary::Storage::indexEntry(std::size_t position) {
  const std::size_t mask = index.size() - 1;
  std::size_t slot = keyHash(entries[position].first) & mask;
  while (index[slot] != 0) slot = (slot + 1) & mask;
  // Positions are stored plus one so that 0 can mark a free slot.
  index[slot] = static_cast<std::uint32_t>(position + 1);
}

void Dictionary::Storage::reindex() {
  index.clear();
  if (entries.size() <= kIndexThreshold) {
    index.shrink_to_fit();  // small: plain search
    return;
  }
  // Example: 17 entries give bit_ceil(34) = 64 slots, so the table is at most half full.
  index.assign(std::bit_ceil(entries.size() * 2), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) indexEntry(i);
}

// Example: the 17th entry finds no index and triggers reindex to 64 slots. Entries 18 to 32 are
// indexed one by one, and the 33rd rebuilds at bit_ceil(66) = 128. At or under kIndexThreshold,
// nothing is indexed.
void Dictionary::Storage::append(std::string_view key, Value value) {
  entries.emplace_back(std::string(key), std::move(value));
  if (!index.empty() && entries.size() * 2 <= index.size()) {
    indexEntry(entries.size() - 1);
  } else if (entries.size() > kIndexThreshold) {
    reindex();
  }
}

const Value* Dictionary::get(std::string_view key) const {
  if (!storage_) return nullptr;
  const std::size_t i = storage_->find(key);
  return i < storage_->entries.size() ? &storage_->entries[i].second : nullptr;
}

// The lookup runs on the possibly shared storage first, so a miss makes no copy. A hit then takes
// ownership and marks the storage unshareable.
Value* Dictionary::get(std::string_view key) {
  if (!storage_) return nullptr;
  const std::size_t i = storage_->find(key);
  if (i == storage_->entries.size()) return nullptr;
  return &mutableEntries()[i].second;  // a copy keeps the same positions
}

// The position found before ownStorage stays valid, because a copy keeps positions. set does not
// clear shareable: the value is moved in, and no reference is handed out.
void Dictionary::set(std::string_view key, Value value) {
  if (storage_) {
    const std::size_t i = storage_->find(key);
    if (i < storage_->entries.size()) {
      ownStorage().entries[i].second = std::move(value);
      return;
    }
  }
  // `key` may view a shared storage's entry, which outlives the copy made.
  ownStorage().append(key, std::move(value));
}

void Dictionary::setIfPresent(std::string_view key, const Value* value) {
  if (value) set(key, *value);
}

// A missing key changes nothing and makes no copy. A non-empty index is rebuilt after the erase.
// If the dictionary has dropped to kIndexThreshold, reindex then drops the index.
bool Dictionary::erase(std::string_view key) {
  if (!storage_) return false;
  const std::size_t position = storage_->find(key);
  if (position == storage_->entries.size()) return false;
  Storage& own = ownStorage();
  // `key` may view the entry's own string: it is not read again.
  own.entries.erase(own.entries.begin() + static_cast<std::ptrdiff_t>(position));
  // The entries behind the removed one moved up by one.
  if (!own.index.empty()) own.reindex();
  return true;
}

// If `other` shares this dictionary's storage, the local pointer adds an owner. set's ownStorage
// then copies, so the loop never reads entries that change under it.
void Dictionary::merge(const Dictionary& other) {
  if (&other == this || !other.storage_) return;
  const std::shared_ptr<Storage> theirs = other.storage_;  // alive while this one changes
  for (const auto& entry : theirs->entries) set(entry.first, entry.second);
}

// An existing key goes through the non-const get, which already marks the storage unshareable. A
// new key is appended as null, and the storage is marked unshareable because the returned
// reference can change it.
Value& Dictionary::operator[](std::string_view key) {
  if (Value* existing = get(key)) return *existing;
  Storage& own = ownStorage();
  own.append(key, Value());
  own.shareable = false;
  return own.entries.back().second;
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> result;
  result.reserve(size());
  for (const auto& entry : *entries_) result.push_back(entry.first);
  return result;
}

// With equal sizes and unique keys, finding every key here in `other` with an equal value is a
// full match, whatever the order.
bool Dictionary::operator==(const Dictionary& other) const {
  if (size() != other.size()) return false;
  for (const auto& entry : *entries_) {
    const Value* theirs = other.get(entry.first);
    if (!theirs || !(*theirs == entry.second)) return false;
  }
  return true;
}

}  // namespace platform
