// Dynamic values: what request parameters, replies, user info, stored records
// and property lists are made of.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;

Bytes toBytes(std::string_view text);
std::string toString(const Bytes& bytes);

// A point in wall time, seconds since 1970-01-01 00:00:00 UTC.
struct Date {
  double since1970 = 0;
  static constexpr double kReferenceDate1970 = 978307200.0;  // 2001-01-01
  double sinceReferenceDate() const { return since1970 - kReferenceDate1970; }
  bool operator==(const Date&) const = default;
};

class Value;
class Dictionary;
using Array = std::vector<Value>;

// The null value stands for a JSON null (its text is "<null>"). An absent
// value is a null pointer or an empty optional (its text is "(null)").
class Value {
 public:
  enum class Type { Null, Bool, Integer, Real, String, Bytes, Date, Array, Dictionary };

  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(int i);
  Value(long i);
  Value(long long i);
  Value(unsigned i);
  Value(unsigned long i);
  Value(unsigned long long i);
  Value(double d);
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);
  Value(Bytes b);
  Value(Date d);
  Value(Array a);
  Value(Dictionary d);
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isBool() const { return type_ == Type::Bool; }
  bool isInteger() const { return type_ == Type::Integer; }
  bool isReal() const { return type_ == Type::Real; }
  bool isNumber() const { return isBool() || isInteger() || isReal(); }
  bool isString() const { return type_ == Type::String; }
  bool isBytes() const { return type_ == Type::Bytes; }
  bool isDate() const { return type_ == Type::Date; }
  bool isArray() const { return type_ == Type::Array; }
  bool isDictionary() const { return type_ == Type::Dictionary; }

  // Typed access: null when the value is of another type.
  const bool* asBool() const;
  const long long* asInteger() const;
  const double* asReal() const;
  const std::string* asString() const;
  const Bytes* asBytes() const;
  const Date* asDate() const;
  const Array* asArray() const;
  Array* asArray();
  const Dictionary* asDictionary() const;
  Dictionary* asDictionary();

  // Dictionary and array lookups: null when absent or when this is not a
  // dictionary (array); never throws.
  const Value* get(std::string_view key) const;
  const Value* at(std::size_t index) const;
  // Path lookup through nested dictionaries: v.path({"data", "data"}).
  const Value* path(std::initializer_list<std::string_view> keys) const;

  // The phone platform's conversions.
  // bool: numbers are non-zero; strings skip leading white space and zeros,
  // then "Y", "y", "T", "t" or a digit 1-9 is true.
  bool boolValue() const;
  // integer: numbers truncated; strings take optional sign and leading digits.
  long long integerValue() const;
  double doubleValue() const;
  // A string as it is, a number as its text; null for other types.
  std::optional<std::string> stringValue() const;

  // The text that "%@" prints: a number 2 is "2", a real its shortest form,
  // a boolean "1" or "0", JSON null "<null>", strings as they are.
  std::string description() const;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

 private:
  void destroy();
  void copyFrom(const Value& other);
  void moveFrom(Value&& other) noexcept;

  Type type_ = Type::Null;
  union {
    bool b_;
    long long i_;
    double d_;
    Date date_;
  };
  std::string s_;                     // String
  Bytes bytes_;                       // Bytes
  std::unique_ptr<Array> array_;      // Array
  std::unique_ptr<Dictionary> dict_;  // Dictionary
};

// The scalar accessors are inline: encoders call them for every value.
inline const bool* Value::asBool() const {
  return isBool() ? &b_ : nullptr;
}
inline const long long* Value::asInteger() const {
  return isInteger() ? &i_ : nullptr;
}
inline const double* Value::asReal() const {
  return isReal() ? &d_ : nullptr;
}
inline const std::string* Value::asString() const {
  return isString() ? &s_ : nullptr;
}

// "%@" of a value that may be absent: "(null)" when absent.
std::string describe(const Value* value);
std::string describe(const std::optional<Value>& value);

// A dictionary that keeps insertion order. Setting an existing key keeps its
// place and replaces its value; erasing a key keeps the order of the rest.
// Small dictionaries search their entries; past kIndexThreshold entries a hash
// index from key to position keeps look-ups and insertions constant-time, so
// building one from a large JSON object stays linear. Keys must not be changed
// through the mutable iterators.
//
// A copy shares its entries with the original until either is changed (the
// one changed then copies them), so handing a dictionary on by value (a
// request's parameters to the thread that sends it) costs no copy of its
// entries. Copies may be read and changed on different threads, as separate
// dictionaries can. Once a dictionary has handed out a mutable reference into
// its entries (non-const get(), operator[], non-const iteration), its copies
// copy the entries at once, so a value changed through such a reference is
// never seen by a copy.
class Dictionary {
 public:
  using Entry = std::pair<std::string, Value>;
  Dictionary() = default;
  Dictionary(std::initializer_list<Entry> entries);
  Dictionary(const Dictionary& other);
  Dictionary& operator=(const Dictionary& other);
  Dictionary(Dictionary&& other) noexcept;
  Dictionary& operator=(Dictionary&& other) noexcept;
  ~Dictionary() = default;

  const Value* get(std::string_view key) const;
  Value* get(std::string_view key);
  bool contains(std::string_view key) const { return get(key) != nullptr; }
  void set(std::string_view key, Value value);
  // Sets the value only when present (an absent value is simply not set).
  void setIfPresent(std::string_view key, const Value* value);
  bool erase(std::string_view key);
  // Adds every entry of `other`, replacing shared keys.
  void merge(const Dictionary& other);
  Value& operator[](std::string_view key);  // inserts null when absent

  std::size_t size() const { return entries_->size(); }
  bool empty() const { return size() == 0; }
  std::vector<std::string> keys() const;
  auto begin() const { return entries_->cbegin(); }
  auto end() const { return entries_->cend(); }
  auto begin() { return storage_ ? mutableEntries().begin() : std::vector<Entry>::iterator(); }
  auto end() { return storage_ ? mutableEntries().end() : std::vector<Entry>::iterator(); }

  bool operator==(const Dictionary& other) const;  // order-insensitive

  static constexpr std::size_t kIndexThreshold = 16;

 private:
  struct Storage {
    std::vector<Entry> entries;
    // The keys' index, empty until the dictionary outgrows kIndexThreshold:
    // an open-addressed table of entry positions + 1 (0: a free slot) by the
    // keys' hashes, its size a power of two at least twice the entries'.
    std::vector<std::uint32_t> index;
    // False once a mutable reference into the entries has been handed out:
    // a copy then copies the entries instead of sharing them.
    bool shareable = true;

    // The position of `key` in entries, or entries.size() when absent.
    std::size_t find(std::string_view key) const;
    void append(std::string_view key, Value value);
    // Indexes every entry again (or none while the dictionary is small).
    void reindex();
    void indexEntry(std::size_t position);
  };

  // The entries, for mutable references (the storage made unshareable);
  // only with a storage.
  std::vector<Entry>& mutableEntries();
  static inline const std::vector<Entry> noEntries_;
  // This dictionary's own storage, made (or copied from a shared one) when
  // needed, to change.
  Storage& ownStorage();

  // Points storage_ at `storage` (null: empty), and entries_ at its entries.
  void adopt(std::shared_ptr<Storage> storage);

  std::shared_ptr<Storage> storage_;  // null: empty
  // storage_'s entries, or noEntries_ without storage: read without a test.
  const std::vector<Entry>* entries_ = &noEntries_;
};

}  // namespace platform
