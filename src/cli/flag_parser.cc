// The command-line parser shared by corvane's programs: one loop over the arguments against a
// program's list of flag bindings.
//
// No library parser is used because the syntax and every message are fixed: single-dash long
// names ("-nodes"), one or two dashes alike, "-name=value" or the next argument as the value even
// when it starts with a dash, booleans that take a value only after "=", integers in four bases,
// parsing that stops at the first non-flag argument, and exact error lines with exit status 2.
// getopt_long_only permutes the arguments and rejects "-verbose=true"; CLI11 has no single-dash
// long names and exits with its own statuses.
//
// Numbers: an integer is an optional sign and decimal digits, or digits after 0x/0X, 0o/0O, a
// lone leading 0 (octal) or 0b/0B, within 64 bits; digits are scanned left to right, so an
// overflow met before a bad character reports "value out of range". A float is a decimal number
// with optional sign, fraction and exponent, Inf/Infinity in any case with an optional sign, or
// NaN in any case without a sign. Underscores between digits and hexadecimal floats are not
// accepted. A float too large for 64 bits is out of range; one too small reads as the nearest
// representable value (0 or a subnormal).
#include "cli/flag_parser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace corvane::cli {
namespace {

constexpr std::string_view kParseError = "parse error";
constexpr std::string_view kRangeError = "value out of range";

const FlagBinding* findFlag(std::span<const FlagBinding> flags, std::string_view name) {
  for (const FlagBinding& flag : flags) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i]) != lowerWord[i]) return false;
  }
  return true;
}

// A number parse either yields a value or the text of its error.
template <class T>
struct NumberParse {
  std::optional<T> value;
  std::string_view error;
};

NumberParse<std::int64_t> parseInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return {std::nullopt, kParseError};
  std::uint64_t base = 10;
  if (text[0] == '0') {
    char prefix = text.size() >= 3 ? asciiLower(text[1]) : '\0';
    if (prefix == 'x' || prefix == 'o' || prefix == 'b') {
      base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : 2;
      text.remove_prefix(2);
    } else {
      base = 8;
      text.remove_prefix(1);
    }
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t n = 0;
  for (char c : text) {
    std::uint64_t digit = 0;
    char lower = asciiLower(c);
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'z') {
      digit = static_cast<std::uint64_t>(lower - 'a' + 10);
    } else {
      return {std::nullopt, kParseError};
    }
    if (digit >= base) return {std::nullopt, kParseError};
    if (n > (kMax - digit) / base) return {std::nullopt, kRangeError};
    n = n * base + digit;
  }
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (negative ? n > kLimit : n >= kLimit) return {std::nullopt, kRangeError};
  // Two's complement negation of the magnitude, done in unsigned arithmetic.
  std::uint64_t bits = negative ? (~n + 1) : n;
  return {static_cast<std::int64_t>(bits), {}};
}

NumberParse<double> parseFloat(std::string_view text) {
  bool hasSign = false;
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    hasSign = true;
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (equalsIgnoreCase(body, "inf") || equalsIgnoreCase(body, "infinity")) {
    double inf = std::numeric_limits<double>::infinity();
    return {negative ? -inf : inf, {}};
  }
  if (!hasSign && equalsIgnoreCase(body, "nan")) {
    return {std::numeric_limits<double>::quiet_NaN(), {}};
  }
  // from_chars would also take "inf", "nan(...)" and a second sign; only digits or a point may
  // start the number here.
  if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) {
    return {std::nullopt, kParseError};
  }
  double value = 0.0;
  const char* first = body.data();
  const char* last = body.data() + body.size();
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ptr != last) return {std::nullopt, kParseError};
  if (ec == std::errc::result_out_of_range) {
    // Tell overflow from underflow: strtod rounds an underflow to 0 or a subnormal.
    std::string copy(body);
    value = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(value)) return {std::nullopt, kRangeError};
  } else if (ec != std::errc()) {
    return {std::nullopt, kParseError};
  }
  return {negative ? -value : value, {}};
}

std::optional<bool> parseBool(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kTrue{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse{"0", "f", "F", "FALSE", "false", "False"};
  for (std::string_view word : kTrue) {
    if (text == word) return true;
  }
  for (std::string_view word : kFalse) {
    if (text == word) return false;
  }
  return std::nullopt;
}

ParseOutcome failure(std::string line) { return {ParseStatus::kError, std::move(line)}; }

std::string invalidValue(std::string_view value, std::string_view name, std::string_view why) {
  std::string line = "invalid value ";
  line += Quote(value);
  line += " for flag -";
  line += name;
  line += ": ";
  line += why;
  return line;
}

// Stores a non-boolean value; returns the error line, or an empty string on success.
std::string setValue(const FlagBinding& spec, std::string_view value) {
  struct Visitor {
    std::string_view value;
    std::string_view name;
    std::string operator()(std::string* target) const {
      *target = std::string(value);
      return {};
    }
    std::string operator()(std::int64_t* target) const {
      NumberParse<std::int64_t> parsed = parseInt(value);
      if (!parsed.value) return invalidValue(value, name, parsed.error);
      *target = *parsed.value;
      return {};
    }
    std::string operator()(double* target) const {
      NumberParse<double> parsed = parseFloat(value);
      if (!parsed.value) return invalidValue(value, name, parsed.error);
      *target = *parsed.value;
      return {};
    }
    std::string operator()(std::vector<std::string>* target) const {
      target->emplace_back(value);
      return {};
    }
    std::string operator()(bool* /*target*/) const { return {}; }  // handled by the caller
  };
  return std::visit(Visitor{value, spec.name}, spec.target);
}

// Decodes one UTF-8 character at the start of `s` (non-empty). Returns the code point and its
// length, or length 0 when the first byte does not begin a valid, shortest-form sequence.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 0};
  }
  if (s.size() < length) return {0, 0};
  if (byte(1) < lo || byte(1) > hi) return {0, 0};
  char32_t r = b0 & (0xFF >> (length + 1));
  r = (r << 6) | (byte(1) & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return {0, 0};
    r = (r << 6) | (byte(i) & 0x3F);
  }
  return {r, length};
}

// Characters shown as escapes by Quote beyond ASCII: controls, format characters, separators
// other than the ASCII space, private use and noncharacters. Unassigned code points are shown
// as they are (telling them apart needs the full Unicode tables, which nothing else here needs).
bool isPrintable(char32_t r) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range kHidden[] = {
      {0x0080, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},    {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},    {0x08E2, 0x08E2},
      {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},    {0x2028, 0x202F},
      {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},    {0xE000, 0xF8FF},
      {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},    {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},  {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
  };
  if ((r & 0xFFFE) == 0xFFFE) return false;  // U+xFFFE and U+xFFFF in every plane
  for (const Range& range : kHidden) {
    if (r >= range.first && r <= range.last) return false;
  }
  return true;
}

void appendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHex[(value >> shift) & 0xF];
  }
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  while (!text.empty()) {
    auto [r, length] = decodeUtf8(text);
    if (length == 0) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    std::string_view encoded = text.substr(0, length);
    text.remove_prefix(length);
    switch (r) {
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'\a':
        out += "\\a";
        continue;
      case U'\b':
        out += "\\b";
        continue;
      case U'\f':
        out += "\\f";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\v':
        out += "\\v";
        continue;
      default:
        break;
    }
    if (r < 0x20 || r == 0x7F) {
      out += "\\x";
      appendHex(out, static_cast<std::uint32_t>(r), 2);
    } else if (r < 0x80 || isPrintable(r)) {
      out += encoded;
    } else if (r < 0x10000) {
      out += "\\u";
      appendHex(out, static_cast<std::uint32_t>(r), 4);
    } else {
      out += "\\U";
      appendHex(out, static_cast<std::uint32_t>(r), 8);
    }
  }
  out += '"';
  return out;
}

ParseOutcome ParseFlagList(std::span<const std::string> args, std::span<const FlagBinding> flags) {
  std::size_t next = 0;
  while (next < args.size()) {
    const std::string& arg = args[next];
    if (arg.size() < 2 || arg[0] != '-') break;  // a non-flag (or a lone "-") ends the flags
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) {  // "--" ends the flags and is consumed
        ++next;
        break;
      }
    }
    std::string_view name = std::string_view(arg).substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failure("bad flag syntax: " + arg);
    }
    ++next;

    bool hasValue = false;
    std::string_view value;
    if (std::size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      hasValue = true;
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }

    const FlagBinding* flag = findFlag(flags, name);
    if (flag == nullptr) {
      if (name == "help" || name == "h") return {ParseStatus::kHelp, {}};
      return failure("flag provided but not defined: -" + std::string(name));
    }

    if (bool* const* target = std::get_if<bool*>(&flag->target)) {
      if (!hasValue) {
        **target = true;
      } else {
        std::optional<bool> parsed = parseBool(value);
        if (!parsed) {
          return failure("invalid boolean value " + Quote(value) + " for -" + std::string(name) +
                         ": " + std::string(kParseError));
        }
        **target = *parsed;
      }
      if (flag->given != nullptr) *flag->given = true;
      continue;
    }

    if (!hasValue) {
      if (next == args.size()) return failure("flag needs an argument: -" + std::string(name));
      value = args[next++];
    }
    if (std::string line = setValue(*flag, value); !line.empty()) return failure(std::move(line));
    if (flag->given != nullptr) *flag->given = true;
  }
  return {ParseStatus::kOk, {}, next};
}

CommandLine SplitCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return {args[0], std::span<const std::string>(args).subspan(1)};
}

std::optional<int> FinishParse(const ParseOutcome& parsed, const std::string& usage,
                               std::ostream& err) {
  std::string text;
  int status = 0;
  switch (parsed.status) {
    case ParseStatus::kOk:
      return std::nullopt;
    case ParseStatus::kHelp:
      text = usage;
      break;
    case ParseStatus::kError:
      text = parsed.errorLine + "\n" + usage;
      status = kSyntaxErrorStatus;
      break;
  }
  err.write(text.data(), static_cast<std::streamsize>(text.size()));
  err.flush();
  return status;
}

}  // namespace corvane::cli
