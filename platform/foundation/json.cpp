/*
 * Parses JSON text into Values by feeding nlohmann's SAX events to a builder that keeps a stack of
 * open containers, and writes Values or dictionaries back to text through Writer. parse lets no
 * exception out: a parser error, the builder's depth limit or a thrown exception each end as an
 * empty value with a message. The write functions report failure as an empty optional, and
 * writeInto restores the buffer to its earlier length.
 */
#include "platform/foundation/json.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/json_writer.h"

namespace platform::json {

namespace {

using Json = nlohmann::ordered_json;

// Builds a Value straight from the parser's events. Returning false from an
// event stops the parser; nothing here throws.
class ValueBuilder final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return add(Value()); }
  bool boolean(bool val) override { return add(Value(val)); }
  bool number_integer(number_integer_t val) override {
    return add(Value(static_cast<long long>(val)));
  }
  bool number_unsigned(number_unsigned_t val) override {
    return add(Value(static_cast<unsigned long long>(val)));  // beyond int64: a real
  }
  bool number_float(number_float_t val, const string_t&) override { return add(Value(val)); }
  bool string(string_t& val) override { return add(Value(std::move(val))); }
  bool binary(binary_t& val) override { return add(Value(Bytes(val.begin(), val.end()))); }

  bool start_object(std::size_t) override { return open(Value(Dictionary())); }
  // The key goes into the slot of the innermost open object; the value event that follows is added
  // under it.
  bool key(string_t& val) override {
    keys_.back() = std::move(val);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Array())); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // Only the first message is kept; returning false ends sax_parse, which then returns false.
    if (error_.empty()) error_ = ex.what();
    return false;
  }

  std::optional<Value> take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  // With no open container the value becomes the root; otherwise it is pushed onto the innermost
  // array or set in the innermost dictionary under its pending key.
  bool add(Value value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Value& parent = stack_.back();
    if (Array* array = parent.asArray()) {
      array->push_back(std::move(value));
    } else {
      parent.asDictionary()->set(keys_.back(), std::move(value));  // a repeated key: last wins
    }
    return true;
  }

  // stack_ and keys_ grow and shrink together, one key slot per open container, so keys_.back()
  // always belongs to stack_.back().
  bool open(Value container) {
    if (stack_.size() >= kMaxDepth) {
      error_ = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    stack_.push_back(std::move(container));
    keys_.emplace_back();
    return true;
  }

  // A container is attached to its parent, or becomes the root, only once its end event arrives.
  bool close() {
    Value done = std::move(stack_.back());
    stack_.pop_back();
    keys_.pop_back();
    return add(std::move(done));
  }

  std::vector<Value> stack_;
  std::vector<std::string> keys_;
  std::optional<Value> root_;
  std::string error_;
};

}  // namespace

ParseResult parse(std::string_view text) {
  ParseResult result;
  ValueBuilder builder;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception& e) {  // the parser reports through the builder; this is a fence
    ok = false;
    result.error = e.what();
  }
  // Success needs both a true result and a root value.
  if (ok) {
    result.value = builder.take();
    if (result.value) return result;
  }
  // On failure no partial value is returned.
  result.value.reset();
  // The message preferred is a caught exception's, then the builder's, then a generic one.
  if (result.error.empty())
    result.error = builder.error().empty() ? "malformed JSON" : builder.error();
  return result;
}

ParseResult parse(const Bytes& bytes) {
  return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

template <typename Written>
std::optional<std::string> writeText(const Written& written, bool pretty) {
  try {
    TextBuffer text;
    Writer writer(text, pretty);
    // Writer refuses bytes, dates, non-finite reals and too deep nesting; any of these gives
    // nullopt.
    if (!writer.write(written)) return std::nullopt;
    return text.str();
  } catch (const std::exception&) {  // allocation failure
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> write(const Value& value, bool pretty) {
  return writeText(value, pretty);
}

std::optional<std::string> write(const Dictionary& dictionary, bool pretty) {
  return writeText(dictionary, pretty);
}

bool writeInto(TextBuffer& out, const Dictionary& dictionary, bool pretty) {
  // Remembering the size lets a failed or throwing write be cut back, so out keeps only its
  // earlier text.
  const std::size_t start = out.size();
  try {
    Writer writer(out, pretty);
    if (writer.write(dictionary)) return true;
  } catch (const std::exception&) {  // allocation failure
  }
  out.truncate(start);
  return false;
}

}  // namespace platform::json
