// Helpers shared by the fuzz targets: an independent reading of JSON input into a small tree
// (built from the tokenizer's events, so syntax is judged by the code under test, but every
// record rule is applied here again from scratch), UTF-8 checks, and the number rules written
// with the C library instead of the project's own conversions.
#ifndef CORVANE_FUZZ_FUZZ_SUPPORT_H_
#define CORVANE_FUZZ_FUZZ_SUPPORT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::fuzz {

// A property of the code under test failed: print what and abort, so libFuzzer saves the input.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "PROPERTY FAILED: %s\n", what.c_str());
  std::abort();
}

#define FUZZ_CHECK(cond, what)                                                \
  do {                                                                        \
    if (!(cond)) ::corvane::fuzz::Fail(std::string(#cond) + " -- " + (what)); \
  } while (0)

struct Member;

struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  std::string text;  // a string's decoded text, a number's text as written
  std::vector<Value> items;
  std::vector<Member> members;  // in input order, duplicates kept
};

struct Member {
  std::string first;  // the key
  Value second;
};

// Reads `input` into a tree with the project's tokenizer. False on a syntax error. The input is
// first tokenized with both of the tokenizer's scans, which must give the same events, texts,
// positions and error.
bool ReadTree(std::string_view input, Value& out);

// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// `s` with each byte that does not begin a well-formed UTF-8 sequence replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view s);

// Whether `key` equals the lower-case ASCII `field` under simple case folding (ASCII letters,
// U+017F LONG S for s, U+212A KELVIN SIGN for k).
bool FoldEquals(std::string_view key, std::string_view field);

// The JSON number rules for the records: a float field takes any number whose magnitude fits
// a double; an integer field only a number without fraction or exponent within 64 bits.
bool FloatFits(const std::string& number, double* out = nullptr);
bool IntFits(const std::string& number, std::int64_t* out = nullptr);

// Whether every number anywhere inside `v` fits a double.
bool AllNumbersFit(const Value& v);

// Splits fuzz bytes at NUL and newline.
std::vector<std::string> SplitArgs(std::string_view bytes);

}  // namespace corvane::fuzz

#endif  // CORVANE_FUZZ_FUZZ_SUPPORT_H_
