// The texts of numbers that requests carry most. Reals that are short
// decimals (prices, halves, eighths: at most 15 significant digits, at most
// six after the point) are found without the general shortest-digits
// algorithms; integers are written eight digits at a time.
//
// Any two decimals of up to 15 significant digits read back as different
// reals, so when such a decimal reads back as the real its digits are the
// real's shortest round-trip digits, and the only ones of that length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

struct ShortDecimal {
  // The decimal digits as text, without trailing zeros: `count` of them
  // (one to fifteen), the rest of the sixteen bytes unspecified.
  char digits[16] = {};
  int count = 0;
  int exponent = 0;  // the real is digits * 10^exponent
  // The decimal lies well inside the real's rounding interval (not within
  // a twentieth of a unit in the last place of either end), so algorithms
  // that narrow the interval slightly (Grisu2) find it too.
  bool clearOfBoundary = false;
};

// The short decimal that reads back as `magnitude` (positive and finite),
// or null when there is none. The answers for the last few hundred reals
// asked about are kept per thread, so a real written twice (a request's
// sign text and its JSON text) is looked at once; a ShortDecimalRun does
// the same for any number of reals. The answer lies where it is kept: it
// stays valid until the thread's next call.
const ShortDecimal* shortDecimalOf(double magnitude);

// An integer's text as std::to_chars writes it, at `at` with at least
// kIntegerTextRoom bytes of room (whole words are stored, past the text's
// end too). Returns the end.
inline constexpr std::size_t kIntegerTextRoom = 24;
char* writeInteger(char* at, long long number);

// The answers of shortDecimalOf for a run of reals, in the order they were
// asked about: a pass over a request's values that records them hands them
// to a second pass over the same values in the same order (its sign text,
// then its JSON text), which then looks at none of them again, however many
// reals the request has. A real that is not the next one recorded is
// answered as without a run, so a replay over other values is only slower.
// The integers' texts written through writeInteger() below are recorded
// and replayed the same way, so each is worked out once.
// Used on one thread at a time, through a Scope on that thread.
class ShortDecimalRun {
 public:
  enum class Mode { Record, Replay };

  // While it lives, shortDecimalOf on this thread records into `run` (from
  // its start, dropping what it held) or replays from it (from its first
  // answer). Scopes nest; the inner one counts.
  class Scope {
   public:
    Scope(ShortDecimalRun& run, Mode mode);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ShortDecimalRun* outer_;
  };

  // Room for `reals` answers and `integers` integers' texts taken at once.
  void reserve(std::size_t reals, std::size_t integers = 0);
  // Lets the answers' (or the integers') storage go when it takes more than
  // `bytes`.
  void releaseAbove(std::size_t bytes);
  std::size_t size() const { return answers_.size(); }
  std::size_t integerCount() const { return integers_.size(); }

  // The run of this thread's innermost Scope; null when there is none.
  static ShortDecimalRun* current();

  // An integer's text as platform::writeInteger writes it (the same room):
  // recorded in Record mode; in Replay mode copied from the record when the
  // integer is the next one recorded, else written.
  char* writeInteger(char* at, long long number) {
    if (mode_ == Mode::Replay) {
      if (nextInteger_ < integers_.size() && integers_[nextInteger_].value == number) {
        const IntegerText& kept = integers_[nextInteger_++];
        std::memcpy(at, kept.text, sizeof kept.text);
        return at + kept.size;
      }
      return platform::writeInteger(at, number);
    }
    return recordInteger(at, number);
  }

  // One answer: the real's bits, and its short decimal if it has one.
  struct Answer {
    std::uint64_t bits = 0;
    bool found = false;
    ShortDecimal decimal;
  };

 private:
  friend const ShortDecimal* shortDecimalOf(double magnitude);

  // An integer and its text (at most 20 bytes, then what the words stored
  // past it left).
  struct IntegerText {
    long long value = 0;
    char text[kIntegerTextRoom - 1] = {};
    std::uint8_t size = 0;
  };
  static_assert(sizeof(IntegerText::text) >= 16 + 4);

  char* recordInteger(char* at, long long number);

  std::vector<Answer> answers_;
  std::size_t next_ = 0;  // the next answer to replay
  std::vector<IntegerText> integers_;
  std::size_t nextInteger_ = 0;  // the next integer to replay
  Mode mode_ = Mode::Record;
};

// The most a real's text takes ("-2.2250738585072014e-308" is 24 bytes).
inline constexpr std::size_t kRealTextRoom = 32;

// A real's description, written at `at` (kRealTextRoom bytes of room): its
// shortest round-trip text laid out as std::to_chars lays it out (fixed or
// scientific, whichever is shorter, fixed on a tie; exponents of at least
// two digits); "nan", "inf" or "-inf" for the others. Returns the end.
char* writeShortestReal(char* at, double number);

}  // namespace platform
