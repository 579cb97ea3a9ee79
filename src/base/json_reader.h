// A pull tokenizer for JSON text held in one contiguous buffer: each Next() returns one event
// (a bracket, a key, a scalar), checking the grammar as it goes with an explicit container stack,
// so no input can exhaust the call stack. Readers of records drive it directly and convert only
// the values they keep.
//
// What it gives that general JSON libraries do not:
//  - numbers as their raw text (the caller decides between integer and float rules);
//  - every key in input order, duplicates included;
//  - lenient UTF-8: inside strings each byte that does not start a well-formed UTF-8 sequence,
//    and each lone surrogate escape (\ud800), reads as U+FFFD instead of failing the input;
//  - strictness after the value: anything but white space after the top-level value, and an
//    empty input, are syntax errors;
//  - nesting deeper than kMaxDepth is a syntax error.
// Error texts name the line and column (in bytes, both from 1) where the fault was found.
#ifndef CORVANE_BASE_JSON_READER_H_
#define CORVANE_BASE_JSON_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvane::base {

enum class JsonEvent : std::uint8_t {
  kBeginObject,
  kEndObject,
  kBeginArray,
  kEndArray,
  kKey,     // Text() is the decoded key; the key's value follows as the next event
  kString,  // Text() is the decoded string
  kNumber,  // Text() is the number as written (grammar checked, not converted)
  kTrue,
  kFalse,
  kNull,
  kEnd,    // the top-level value is complete and only white space followed it
  kError,  // a syntax error; error() tells which. Every later Next() returns kError again
};

// How a reader scans runs of string content and of white space. Both give the same events, texts,
// positions and errors; only the speed differs.
enum class JsonScan : std::uint8_t {
  kPlain,   // eight bytes at a time in an integer register, then byte by byte
  kVector,  // sixteen bytes at a time in a vector register (SSE2); kPlain where there is none
};

// kVector where the processor has the vector instructions (every x86-64 processor), else kPlain.
JsonScan DefaultJsonScan();

// The JSON kind a value event starts: "object", "array", "string", "number", "boolean", "null".
const char* JsonKindName(JsonEvent valueEvent);

class JsonReader {
 public:
  static constexpr std::size_t kMaxDepth = 10000;

  // The input must outlive the reader.
  explicit JsonReader(std::string_view input, JsonScan scan = DefaultJsonScan());

  JsonEvent Next();

  // The text of the last kKey, kString or kNumber event. It stays valid until the next call of
  // Next() unless TextIsStable(), in which case it points into the input itself.
  std::string_view Text() const { return text_; }
  bool TextIsStable() const { return textStable_; }

  // "line L, column C" of the first byte of the last event.
  std::string EventPosition() const;
  // The syntax error after kError.
  const Error& error() const { return error_; }

  // Asks the reader to report its progress: `release(context, offset)` is called whenever the
  // reader has moved about `step` bytes past the previous report; every byte before `offset`
  // will not be examined again (texts already returned may still be read). Used to drop pages
  // of a mapped input that were consumed.
  using ReleaseFn = void (*)(void* context, std::size_t offset);
  void SetReleaseHook(ReleaseFn hook, void* context, std::size_t step);

 private:
  enum class State : std::uint8_t {
    kValue,
    kArrayFirst,
    kArrayNext,
    kObjectFirst,
    kObjectNext,
    kDone,
    kFailed,
  };

  JsonEvent value();
  JsonEvent key();
  JsonEvent endContainer(JsonEvent event);
  JsonEvent literal(const char* word, std::size_t length, JsonEvent event);
  JsonEvent number();
  bool string();
  bool anyString();
  bool decodeString(const char* start, const char* p);
  void afterValue() {
    state_ = stack_.empty() ? State::kDone
                            : (stack_.back() != 0 ? State::kObjectNext : State::kArrayNext);
  }
  void skipSpace();
  void skipLongSpace();
  const char* skipSpaceBlocks(const char* p, const char* limit);
  void release();
  // The error paths, kept out of line so that the event paths stay small.
  [[gnu::cold, gnu::noinline]] JsonEvent fail(const char* at, const std::string& what);
  [[gnu::cold, gnu::noinline]] JsonEvent fail(const char* at, const char* what);
  // fail() with `before`, the byte at `at` described, and `after`.
  [[gnu::cold, gnu::noinline]] JsonEvent failAt(const char* at, const char* before,
                                                const char* after = "");
  [[gnu::cold, gnu::noinline]] JsonEvent failTooDeep();
  std::string describeByte(const char* at) const;

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* eventStart_;
  const char* lineStart_;
  std::int64_t line_ = 1;
  State state_ = State::kValue;
  JsonScan scan_;
  bool textStable_ = true;
  std::string_view text_;
  std::string scratch_;
  std::vector<std::uint8_t> stack_;  // 1 for an object, 0 for an array
  Error error_;

  ReleaseFn release_ = nullptr;
  void* releaseContext_ = nullptr;
  std::size_t releaseStep_ = 0;
  const char* releaseAt_;  // next report when the reader passes this point; end_ when none
};

// Integer rules: only a number written without fraction or exponent, within the 64-bit signed
// range.
enum class JsonIntStatus { kOk, kNotInteger, kOutOfRange };
JsonIntStatus ParseJsonInt64(std::string_view number, std::int64_t& out);

// Float rules: any JSON number; the nearest 64-bit float. A magnitude too large for a float is
// an error (returns false); one too small reads as the nearest value (zero or a subnormal).
bool ParseJsonFloat(std::string_view number, double& out);

}  // namespace corvane::base

#endif  // CORVANE_BASE_JSON_READER_H_
