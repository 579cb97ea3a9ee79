// The JSON tokenizer. It is written by hand rather than taken from a library because the
// program's input rules need raw number text, every duplicate key, per-byte U+FFFD for invalid
// UTF-8 and strictness after the value all at once, which no library offers together.
//
// Strings without escapes or invalid bytes are returned as views into the input (the common
// case, no copy); others are decoded into one reused scratch buffer. Lines are counted while
// white space is skipped (a raw newline cannot occur anywhere else in valid JSON), so an error's
// line and column cost nothing until an error happens.
//
// Runs of string content and of white space are the bulk of the input. With JsonScan::kVector
// they are scanned sixteen bytes at a time with SSE2 (part of every x86-64 processor, so no
// run-time check is needed): one load, a few compares and a bit mask that gives the first byte
// that ends the run. The plain scan stays for other processors and is tested and fuzzed against
// the vector one.
#include "base/json_reader.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#define CORVANE_JSON_SSE2 1
#endif

namespace corvane::base {
namespace {

// Bytes that end the fast scan of a string: '"', '\\', control characters and non-ASCII.
constexpr std::array<bool, 256> makePlainTable() {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = false;
  t['\\'] = false;
  return t;
}
constexpr std::array<bool, 256> kPlain = makePlainTable();

constexpr std::array<bool, 256> makeSpaceTable() {
  std::array<bool, 256> t{};
  t[' '] = t['\t'] = t['\n'] = t['\r'] = true;
  return t;
}
constexpr std::array<bool, 256> kSpace = makeSpaceTable();

inline unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }

// The first byte at or after p that is not plain string content ('"', '\\', a control
// character or a non-ASCII byte), or end. Eight bytes are tested at a time: in each test the
// lowest flagged byte is exact, because a borrow only runs towards higher bytes.
const char* scanPlainWords(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      std::uint64_t quote = w ^ (kOnes * '"');
      std::uint64_t slash = w ^ (kOnes * '\\');
      std::uint64_t hits =
          ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | w;
      hits &= kHighs;
      if (hits != 0) return p + (std::countr_zero(hits) >> 3);
      p += 8;
    }
  }
  while (p < end && kPlain[byteAt(p)]) ++p;
  return p;
}

#if CORVANE_JSON_SSE2
inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// scanPlainWords sixteen bytes at a time; the last partial block goes to the word scan, so no
// load reaches past end.
const char* scanPlainVector(const char* p, const char* end) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i slash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    __m128i x = load16(p);
    // A signed compare: control characters and every byte from 0x80 up are below 0x20.
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, slash)),
                                _mm_cmplt_epi8(x, space));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
  return scanPlainWords(p, end);
}
#endif

inline const char* scanPlain(const char* p, const char* end, [[maybe_unused]] JsonScan scan) {
#if CORVANE_JSON_SSE2
  if (scan == JsonScan::kVector) return scanPlainVector(p, end);
#endif
  return scanPlainWords(p, end);
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence starting at p (whose first byte is >= 0x80), or
// 0 when the byte at p does not start one.
std::size_t utf8Length(const char* p, const char* end) {
  unsigned char c = byteAt(p);
  auto avail = static_cast<std::size_t>(end - p);
  if (c < 0xC2) return 0;
  if (c < 0xE0) return avail >= 2 && isCont(byteAt(p + 1)) ? 2 : 0;
  if (c < 0xF0) {
    if (avail < 3) return 0;
    unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : 0xBF;
    unsigned char c1 = byteAt(p + 1);
    return c1 >= lo && c1 <= hi && isCont(byteAt(p + 2)) ? 3 : 0;
  }
  if (c < 0xF5) {
    if (avail < 4) return 0;
    unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    unsigned char c1 = byteAt(p + 1);
    return c1 >= lo && c1 <= hi && isCont(byteAt(p + 2)) && isCont(byteAt(p + 3)) ? 4 : 0;
  }
  return 0;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Four hex digits at p (p + 4 <= end checked by the caller); -1 when one is not a hex digit.
int hex4(const char* p) {
  int v = 0;
  for (int i = 0; i < 4; ++i) {
    char c = p[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return -1;
    }
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

JsonScan DefaultJsonScan() {
#if CORVANE_JSON_SSE2
  return JsonScan::kVector;
#else
  return JsonScan::kPlain;
#endif
}

const char* JsonKindName(JsonEvent valueEvent) {
  switch (valueEvent) {
    case JsonEvent::kBeginObject:
      return "object";
    case JsonEvent::kBeginArray:
      return "array";
    case JsonEvent::kString:
      return "string";
    case JsonEvent::kNumber:
      return "number";
    case JsonEvent::kTrue:
    case JsonEvent::kFalse:
      return "boolean";
    case JsonEvent::kNull:
      return "null";
    default:
      return "value";
  }
}

JsonReader::JsonReader(std::string_view input, JsonScan scan)
    : begin_(input.data()),
      p_(input.data()),
      end_(input.data() + input.size()),
      eventStart_(input.data()),
      lineStart_(input.data()),
      scan_(scan),
      releaseAt_(input.data() + input.size()) {}

void JsonReader::SetReleaseHook(ReleaseFn hook, void* context, std::size_t step) {
  release_ = hook;
  releaseContext_ = context;
  releaseStep_ = step == 0 ? 1 : step;
  auto left = static_cast<std::size_t>(end_ - p_);
  releaseAt_ = release_ != nullptr && left > releaseStep_ ? p_ + releaseStep_ : end_;
}

void JsonReader::release() {
  auto left = static_cast<std::size_t>(end_ - p_);
  if (release_ == nullptr) {
    releaseAt_ = end_;
    return;
  }
  release_(releaseContext_, static_cast<std::size_t>(p_ - begin_));
  releaseAt_ = left > releaseStep_ ? p_ + releaseStep_ : end_;
}

// Skips white space, reporting progress at the release marks so that even a huge run of white
// space is passed in bounded memory. The common cases, no white space or one blank between
// tokens, are handled here in line; longer runs in skipLongSpace.
inline void JsonReader::skipSpace() {
  if (releaseAt_ - p_ >= 2) {
    if (!kSpace[byteAt(p_)]) return;
    if (*p_ == ' ' && !kSpace[byteAt(p_ + 1)]) {
      ++p_;
      return;
    }
  }
  skipLongSpace();
}

void JsonReader::skipLongSpace() {
  const char* p = p_;
  for (;;) {
    const char* limit = releaseAt_;
    p = skipSpaceBlocks(p, limit);
    while (p < limit && kSpace[byteAt(p)]) {
      if (*p == '\n') {
        ++line_;
        lineStart_ = p + 1;
      }
      ++p;
    }
    if (p < limit || p == end_) break;
    p_ = p;
    release();
  }
  p_ = p;
}

// With the vector scan: passes whole blocks of sixteen bytes of white space before `limit`,
// counting their newlines, and stops at the first byte that is not white space or at the last
// partial block, which the caller finishes byte by byte.
const char* JsonReader::skipSpaceBlocks(const char* p, [[maybe_unused]] const char* limit) {
#if CORVANE_JSON_SSE2
  if (scan_ != JsonScan::kVector) return p;
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i ret = _mm_set1_epi8('\r');
  while (limit - p >= 16) {
    __m128i x = load16(p);
    __m128i isNewline = _mm_cmpeq_epi8(x, newline);
    __m128i isSpace = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, blank), _mm_cmpeq_epi8(x, tab)),
                                   _mm_or_si128(isNewline, _mm_cmpeq_epi8(x, ret)));
    unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(isSpace)) & 0xFFFFu;
    int stop = other != 0 ? std::countr_zero(other) : 16;
    unsigned lines = static_cast<unsigned>(_mm_movemask_epi8(isNewline)) & ((1u << stop) - 1u);
    if (lines != 0) {
      lineStart_ = p + std::bit_width(lines);
      // Usually one newline: counted bit by bit (std::popcount is a library call on processors
      // without the instruction).
      for (; lines != 0; lines &= lines - 1) ++line_;
    }
    if (other != 0) return p + stop;
    p += 16;
  }
#endif
  return p;
}

// Reads a string whose opening quote was consumed. Most strings are short and plain ASCII: with
// the vector scan they are done here, in line, and anything else (a stop at another byte than
// the closing quote, fewer than sixteen bytes left) goes to anyString from the start.
inline bool JsonReader::string() {
#if CORVANE_JSON_SSE2
  if (scan_ == JsonScan::kVector) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    for (const char* p = p_; end_ - p >= 16; p += 16) {
      __m128i x = load16(p);
      __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, slash)),
                                  _mm_cmplt_epi8(x, space));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      if (mask == 0) continue;
      p += std::countr_zero(mask);
      if (*p != '"') break;
      text_ = std::string_view(p_, static_cast<std::size_t>(p - p_));
      textStable_ = true;
      p_ = p + 1;
      return true;
    }
  }
#endif
  return anyString();
}

std::string JsonReader::EventPosition() const {
  return "line " + std::to_string(line_) + ", column " +
         std::to_string(eventStart_ - lineStart_ + 1);
}

std::string JsonReader::describeByte(const char* at) const {
  if (at >= end_) return "end of input";
  unsigned char c = byteAt(at);
  if (c > 0x20 && c < 0x7F) return std::string("character '") + static_cast<char>(c) + "'";
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

JsonEvent JsonReader::fail(const char* at, const char* what) { return fail(at, std::string(what)); }

JsonEvent JsonReader::failAt(const char* at, const char* before, const char* after) {
  return fail(at, before + describeByte(at) + after);
}

JsonEvent JsonReader::failTooDeep() {
  return fail(p_, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
}

JsonEvent JsonReader::fail(const char* at, const std::string& what) {
  // `at` lies on the current line: raw newlines occur only in white space, which is counted.
  error_ = Error::New("syntax error at line " + std::to_string(line_) + ", column " +
                      std::to_string(at - lineStart_ + 1) + ": " + what);
  state_ = State::kFailed;
  return JsonEvent::kError;
}

JsonEvent JsonReader::Next() {
  if (state_ == State::kFailed) return JsonEvent::kError;
  skipSpace();
  eventStart_ = p_;
  switch (state_) {
    case State::kValue:
      return value();
    case State::kArrayFirst:
      if (p_ < end_ && *p_ == ']') {
        ++p_;
        return endContainer(JsonEvent::kEndArray);
      }
      return value();
    case State::kArrayNext:
      if (p_ == end_) return fail(p_, "unexpected end of input in an array");
      if (*p_ == ',') {
        ++p_;
        skipSpace();
        eventStart_ = p_;
        return value();
      }
      if (*p_ == ']') {
        ++p_;
        return endContainer(JsonEvent::kEndArray);
      }
      return failAt(p_, "expected ',' or ']' after an array element, found ");
    case State::kObjectFirst:
      if (p_ < end_ && *p_ == '}') {
        ++p_;
        return endContainer(JsonEvent::kEndObject);
      }
      return key();
    case State::kObjectNext:
      if (p_ == end_) return fail(p_, "unexpected end of input in an object");
      if (*p_ == ',') {
        ++p_;
        skipSpace();
        eventStart_ = p_;
        return key();
      }
      if (*p_ == '}') {
        ++p_;
        return endContainer(JsonEvent::kEndObject);
      }
      return failAt(p_, "expected ',' or '}' after an object member, found ");
    case State::kDone:
      if (p_ == end_) return JsonEvent::kEnd;
      return failAt(p_, "unexpected ", " after the top-level value");
    case State::kFailed:
      break;
  }
  return JsonEvent::kError;
}

JsonEvent JsonReader::endContainer(JsonEvent event) {
  stack_.pop_back();
  afterValue();
  return event;
}

JsonEvent JsonReader::key() {
  if (p_ == end_) return fail(p_, "unexpected end of input, expected an object key");
  if (*p_ != '"') return failAt(p_, "expected a string key, found ");
  ++p_;
  if (!string()) return JsonEvent::kError;
  skipSpace();
  if (p_ == end_) return fail(p_, "unexpected end of input, expected ':' after an object key");
  if (*p_ != ':') return failAt(p_, "expected ':' after an object key, found ");
  ++p_;
  state_ = State::kValue;
  return JsonEvent::kKey;
}

JsonEvent JsonReader::value() {
  if (p_ == end_) return fail(p_, "unexpected end of input, expected a value");
  switch (*p_) {
    case '{':
    case '[': {
      if (stack_.size() >= kMaxDepth) {
        return failTooDeep();
      }
      bool object = *p_ == '{';
      stack_.push_back(object ? 1 : 0);
      ++p_;
      state_ = object ? State::kObjectFirst : State::kArrayFirst;
      return object ? JsonEvent::kBeginObject : JsonEvent::kBeginArray;
    }
    case '"':
      ++p_;
      if (!string()) return JsonEvent::kError;
      afterValue();
      return JsonEvent::kString;
    case 't':
      return literal("true", 4, JsonEvent::kTrue);
    case 'f':
      return literal("false", 5, JsonEvent::kFalse);
    case 'n':
      return literal("null", 4, JsonEvent::kNull);
    default:
      if (*p_ == '-' || isDigit(*p_)) return number();
      return failAt(p_, "expected a value, found ");
  }
}

JsonEvent JsonReader::literal(const char* word, std::size_t length, JsonEvent event) {
  for (std::size_t i = 0; i < length; ++i) {
    if (p_ + i == end_) return fail(p_ + i, "unexpected end of input in a literal");
    if (p_[i] != word[i]) {
      return fail(p_ + i, "invalid literal (expected " + std::string(word) + "), found " +
                              describeByte(p_ + i));
    }
  }
  p_ += length;
  afterValue();
  return event;
}

JsonEvent JsonReader::number() {
  const char* q = p_;
  if (*q == '-') ++q;
  if (q == end_) return fail(q, "unexpected end of input in a number");
  if (*q == '0') {
    ++q;
  } else if (isDigit(*q)) {
    while (q < end_ && isDigit(*q)) ++q;
  } else {
    return failAt(q, "expected a digit in a number, found ");
  }
  if (q < end_ && *q == '.') {
    ++q;
    if (q == end_ || !isDigit(*q)) {
      return failAt(q, "expected a digit after the decimal point, found ");
    }
    while (q < end_ && isDigit(*q)) ++q;
  }
  if (q < end_ && (*q == 'e' || *q == 'E')) {
    ++q;
    if (q < end_ && (*q == '+' || *q == '-')) ++q;
    if (q == end_ || !isDigit(*q)) {
      return failAt(q, "expected a digit in the exponent, found ");
    }
    while (q < end_ && isDigit(*q)) ++q;
  }
  text_ = std::string_view(p_, static_cast<std::size_t>(q - p_));
  textStable_ = true;
  p_ = q;
  afterValue();
  return JsonEvent::kNumber;
}

// Any string whose opening quote was consumed. The fast path returns a view into the input when
// the string has no escape and is valid UTF-8.
bool JsonReader::anyString() {
  const char* start = p_;
  const char* p = start;
  for (;;) {
    p = scanPlain(p, end_, scan_);
    if (p == end_) {
      fail(p, "unexpected end of input in a string");
      return false;
    }
    if (*p == '"') {
      text_ = std::string_view(start, static_cast<std::size_t>(p - start));
      textStable_ = true;
      p_ = p + 1;
      return true;
    }
    if (byteAt(p) < 0x80) break;  // an escape or a control character
    std::size_t n = utf8Length(p, end_);
    if (n == 0) break;
    p += n;
  }
  return decodeString(start, p);
}

bool JsonReader::decodeString(const char* start, const char* p) {
  scratch_.assign(start, p);
  for (;;) {
    const char* run = p;
    p = scanPlain(p, end_, scan_);
    scratch_.append(run, p);
    if (p == end_) {
      fail(p, "unexpected end of input in a string");
      return false;
    }
    unsigned char c = byteAt(p);
    if (c == '"') {
      text_ = scratch_;
      textStable_ = false;
      p_ = p + 1;
      return true;
    }
    if (c >= 0x80) {
      std::size_t n = utf8Length(p, end_);
      if (n == 0) {
        scratch_.append(kReplacement);
        ++p;
      } else {
        scratch_.append(p, n);
        p += n;
      }
      continue;
    }
    if (c != '\\') {
      failAt(p, "control character ", " in a string");
      return false;
    }
    if (p + 1 == end_) {
      fail(p + 1, "unexpected end of input in a string escape");
      return false;
    }
    char e = p[1];
    char simple = 0;
    switch (e) {
      case '"':
        simple = '"';
        break;
      case '\\':
        simple = '\\';
        break;
      case '/':
        simple = '/';
        break;
      case 'b':
        simple = '\b';
        break;
      case 'f':
        simple = '\f';
        break;
      case 'n':
        simple = '\n';
        break;
      case 'r':
        simple = '\r';
        break;
      case 't':
        simple = '\t';
        break;
      case 'u':
        break;
      default:
        failAt(p + 1, "invalid escape ", " in a string");
        return false;
    }
    if (simple != 0) {
      scratch_.push_back(simple);
      p += 2;
      continue;
    }
    if (end_ - p < 6) {
      fail(end_, "unexpected end of input in a \\u escape");
      return false;
    }
    int unit = hex4(p + 2);
    if (unit < 0) {
      fail(p, "invalid \\u escape in a string");
      return false;
    }
    p += 6;
    auto cp = static_cast<std::uint32_t>(unit);
    if (cp >= 0xD800 && cp < 0xDC00) {
      // A high surrogate counts only when a low surrogate escape follows it at once.
      if (end_ - p >= 6 && p[0] == '\\' && p[1] == 'u') {
        int low = hex4(p + 2);
        if (low >= 0xDC00 && low < 0xE000) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
          p += 6;
          appendUtf8(scratch_, cp);
          continue;
        }
      }
      scratch_.append(kReplacement);
      continue;
    }
    if (cp >= 0xDC00 && cp < 0xE000) {
      scratch_.append(kReplacement);
      continue;
    }
    appendUtf8(scratch_, cp);
  }
}

JsonIntStatus ParseJsonInt64(std::string_view number, std::int64_t& out) {
  if (number.find_first_of(".eE") != std::string_view::npos) return JsonIntStatus::kNotInteger;
  const char* first = number.data();
  const char* last = number.data() + number.size();
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) return JsonIntStatus::kOutOfRange;
  if (ec != std::errc() || ptr != last) return JsonIntStatus::kNotInteger;
  out = value;
  return JsonIntStatus::kOk;
}

bool ParseJsonFloat(std::string_view number, double& out) {
  const char* first = number.data();
  const char* last = number.data() + number.size();
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc() && ptr == last) {
    out = value;
    return true;
  }
  // Out of range: strtod tells overflow (HUGE_VAL) from underflow (the nearest tiny value).
  std::string copy(number);
  errno = 0;
  char* stop = nullptr;
  value = std::strtod(copy.c_str(), &stop);
  if (value == HUGE_VAL || value == -HUGE_VAL) return false;
  out = value;
  return true;
}

}  // namespace corvane::base
