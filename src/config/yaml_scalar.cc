// Scalar resolution for the configuration file. The reader accepts the YAML 1.2 core forms plus
// the integer prefixes 0o/0b, underscores between integer digits and the YAML 1.1 boolean words
// (y/yes/on, n/no/off), because files written by hand often use them. A leading zero does not
// make an integer octal ("010" is ten). The quoting test is deliberately wider than what the
// reader itself resolves: a string that some other YAML reader would take as a timestamp or a
// sexagesimal number is quoted as well, so a written file means the same thing everywhere.
#include "config/yaml_scalar.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace corvane::config::internal {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (text == w) return true;
  }
  return false;
}

bool isNullWord(std::string_view text) { return isOneOf(text, {"", "~", "null", "Null", "NULL"}); }

std::string_view stripSign(std::string_view text, bool& negative) {
  negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  return text;
}

// Reads digits of `base` with single underscores between digits into a 64-bit magnitude.
NumberStatus parseMagnitude(std::string_view digits, int base, std::uint64_t& magnitude) {
  if (digits.empty() || digits.front() == '_' || digits.back() == '_') {
    return NumberStatus::kNotNumber;
  }
  bool overflow = false;
  magnitude = 0;
  char previous = 0;
  for (char c : digits) {
    if (c == '_') {
      if (previous == '_') return NumberStatus::kNotNumber;
      previous = c;
      continue;
    }
    int d = digitValue(c);
    if (d >= base) return NumberStatus::kNotNumber;
    auto b = static_cast<std::uint64_t>(base);
    auto du = static_cast<std::uint64_t>(d);
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - du) / b) overflow = true;
    magnitude = magnitude * b + du;
    previous = c;
  }
  return overflow ? NumberStatus::kOutOfRange : NumberStatus::kOk;
}

// Splits an integer text into its base and digits; false when it is not an integer form.
bool splitInt(std::string_view body, int& base, std::string_view& digits) {
  base = 10;
  digits = body;
  if (body.size() > 2 && body[0] == '0') {
    switch (body[1]) {
      case 'x':
        base = 16;
        break;
      case 'o':
        base = 8;
        break;
      case 'b':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) digits = body.substr(2);
  }
  return !digits.empty();
}

bool isIntForm(std::string_view text) {
  bool negative = false;
  std::string_view body = stripSign(text, negative);
  int base = 10;
  std::string_view digits;
  if (!splitInt(body, base, digits)) return false;
  std::uint64_t magnitude = 0;
  return parseMagnitude(digits, base, magnitude) != NumberStatus::kNotNumber;
}

bool isSpecialFloat(std::string_view text) {
  bool negative = false;
  std::string_view body = stripSign(text, negative);
  if (isOneOf(body, {".inf", ".Inf", ".INF"})) return true;
  return isOneOf(text, {".nan", ".NaN", ".NAN"});
}

// [-+]? ( \.[0-9]+ | [0-9]+ (\.[0-9]*)? ) ([eE][-+]?[0-9]+)?  with a point or an exponent.
bool isDecimalFloatForm(std::string_view text) {
  bool negative = false;
  std::string_view s = stripSign(text, negative);
  std::size_t i = 0;
  std::size_t intDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  bool point = false;
  std::size_t fracDigits = 0;
  if (i < s.size() && s[i] == '.') {
    point = true;
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits == 0 && fracDigits == 0) return false;
  bool exponent = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
    exponent = true;
  }
  return i == s.size() && (point || exponent);
}

// For a decimal float text that std::from_chars found out of range: true when it is too small
// (it underflows to zero) rather than too large.
bool underflows(std::string_view s) {
  long long position = 0;  // decimal exponent of the first significant digit, plus one
  bool seenNonZero = false;
  bool afterPoint = false;
  std::size_t i = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      afterPoint = true;
    } else if (!seenNonZero && s[i] == '0') {
      if (afterPoint) --position;
    } else {
      seenNonZero = true;
      if (!afterPoint) ++position;
    }
  }
  if (!seenNonZero) return true;
  long long exponent = 0;
  bool negative = false;
  if (i < s.size()) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size(); ++i) {
      if (exponent < 1000000000) exponent = exponent * 10 + (s[i] - '0');
    }
  }
  return position + (negative ? -exponent : exponent) <= 0;
}

// The length of a valid UTF-8 sequence starting at text[i], or 0 when it is invalid.
std::size_t utf8Length(std::string_view text, std::size_t i, char32_t& code) {
  auto b = static_cast<unsigned char>(text[i]);
  std::size_t len = 0;
  char32_t min = 0;
  if (b < 0x80) {
    code = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2, code = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, code = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, code = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    code = (code << 6) | (c & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

// Characters a plain scalar may carry as they are.
bool isPlainPrintable(char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c >= 0x80 && c <= 0x9F) return false;  // C1 controls, including the NEL line break
  if (c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF) return false;
  return true;
}

// YYYY-M-D, alone or followed by a time part: the YAML 1.1 timestamp start.
bool looksLikeTimestamp(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&](std::size_t min, std::size_t max) {
    std::size_t n = 0;
    while (i < s.size() && isDigit(s[i]) && n < max) ++i, ++n;
    return n >= min;
  };
  if (!digits(4, 4) || i >= s.size() || s[i++] != '-') return false;
  if (!digits(1, 2) || i >= s.size() || s[i++] != '-') return false;
  if (!digits(1, 2)) return false;
  return i == s.size() || s[i] == 'T' || s[i] == 't' || s[i] == ' ' || s[i] == '\t';
}

// [-+]?[0-9][0-9_]*(:[0-5]?[0-9])+(\.[0-9_]*)?: the YAML 1.1 base-60 numbers.
bool looksSexagesimal(std::string_view text) {
  bool negative = false;
  std::string_view s = stripSign(text, negative);
  std::size_t i = 0;
  if (i >= s.size() || !isDigit(s[i])) return false;
  while (i < s.size() && (isDigit(s[i]) || s[i] == '_')) ++i;
  int groups = 0;
  while (i < s.size() && s[i] == ':') {
    ++i;
    std::size_t start = i;
    while (i < s.size() && isDigit(s[i]) && i - start < 2) ++i;
    std::size_t n = i - start;
    if (n == 0 || (n == 2 && s[start] > '5')) return false;
    ++groups;
  }
  if (groups == 0) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && (isDigit(s[i]) || s[i] == '_')) ++i;
  }
  return i == s.size();
}

// Digits, underscores, at most one point and an optional exponent, or a base prefix with digits
// and underscores: the YAML 1.1 number forms that the reader's stricter rules do not cover
// ("1_000.5", "1_0e3", "0x_1").
bool looksLikeLooseNumber(std::string_view text) {
  bool negative = false;
  std::string_view s = stripSign(text, negative);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b')) {
    for (char c : s.substr(2)) {
      if (c != '_' && digitValue(c) > 15) return false;
    }
    return true;
  }
  std::size_t i = 0;
  bool digit = false;
  int points = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (isDigit(s[i])) {
      digit = true;
    } else if (s[i] == '.') {
      ++points;
    } else if (s[i] != '_') {
      return false;
    }
  }
  if (!digit || points > 1) return false;
  if (i == s.size()) return true;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) return false;
  }
  return true;
}

}  // namespace

ScalarKind ResolvePlain(std::string_view text) {
  if (isNullWord(text)) return ScalarKind::kNull;
  if (ParseBool(text).has_value()) return ScalarKind::kBool;
  if (isIntForm(text)) return ScalarKind::kInt;
  if (isSpecialFloat(text) || isDecimalFloatForm(text)) return ScalarKind::kFloat;
  return ScalarKind::kString;
}

std::optional<bool> ParseBool(std::string_view text) {
  if (isOneOf(text, {"true", "True", "TRUE", "y", "Y", "yes", "Yes", "YES", "on", "On", "ON"})) {
    return true;
  }
  if (isOneOf(text, {"false", "False", "FALSE", "n", "N", "no", "No", "NO", "off", "Off", "OFF"})) {
    return false;
  }
  return std::nullopt;
}

NumberStatus ParseInt(std::string_view text, std::int64_t& value) {
  bool negative = false;
  std::string_view body = stripSign(text, negative);
  int base = 10;
  std::string_view digits;
  if (!splitInt(body, base, digits)) return NumberStatus::kNotNumber;
  std::uint64_t magnitude = 0;
  NumberStatus status = parseMagnitude(digits, base, magnitude);
  if (status != NumberStatus::kOk) return status;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) return NumberStatus::kOutOfRange;
    value = magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                  : -static_cast<std::int64_t>(magnitude);
  } else {
    if (magnitude > kMax) return NumberStatus::kOutOfRange;
    value = static_cast<std::int64_t>(magnitude);
  }
  return NumberStatus::kOk;
}

NumberStatus ParseFloat(std::string_view text, double& value) {
  bool negative = false;
  std::string_view body = stripSign(text, negative);
  if (isSpecialFloat(text)) {
    value = body[1] == 'n' || body[1] == 'N' ? std::numeric_limits<double>::quiet_NaN()
                                             : std::numeric_limits<double>::infinity();
    if (negative) value = -value;
    return NumberStatus::kOk;
  }
  std::string plain;  // the decimal digits without underscores
  if (isIntForm(text)) {
    int base = 10;
    std::string_view digits;
    splitInt(body, base, digits);
    if (base != 10) {
      std::uint64_t magnitude = 0;
      NumberStatus status = parseMagnitude(digits, base, magnitude);
      if (status != NumberStatus::kOk) return status;
      value = static_cast<double>(magnitude);
      if (negative) value = -value;
      return NumberStatus::kOk;
    }
    for (char c : digits) {
      if (c != '_') plain += c;
    }
  } else if (isDecimalFloatForm(text)) {
    plain.assign(body);
  } else {
    return NumberStatus::kNotNumber;
  }
  double parsed = 0;
  auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  if (ec == std::errc::result_out_of_range) {
    if (!underflows(plain)) return NumberStatus::kOutOfRange;
    parsed = 0;
  } else if (ec != std::errc() || ptr != plain.data() + plain.size()) {
    return NumberStatus::kNotNumber;
  }
  value = negative ? -parsed : parsed;
  return NumberStatus::kOk;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t len = utf8Length(text, i, code);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool NeedsQuotes(std::string_view text) {
  if (ResolvePlain(text) != ScalarKind::kString) return true;  // also covers the empty string
  if (looksLikeTimestamp(text) || looksSexagesimal(text) || looksLikeLooseNumber(text)) {
    return true;
  }
  if (text == "=" || text == "<<") return true;  // the YAML 1.1 value and merge keys
  constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";
  if (kIndicators.find(text.front()) != std::string_view::npos) return true;
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  if (isBlank(text.front()) || isBlank(text.back()) || text.back() == ':') return true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t len = utf8Length(text, i, code);
    if (len == 0 || !isPlainPrintable(code)) return true;
    if (code == ':' && i + 1 < text.size() && isBlank(text[i + 1])) return true;
    if (code == '#' && i > 0 && isBlank(text[i - 1])) return true;
    i += len;
  }
  return false;
}

bool CanWriteLiteral(std::string_view text) {
  std::size_t firstBreak = text.find('\n');
  if (firstBreak == 0 || text.front() == ' ' || text.front() == '\t') return false;
  std::size_t lineStart = 0;
  bool lineHasText = false;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t len = utf8Length(text, i, code);
    if (len == 0) return false;
    if (code == '\n') {
      if (!lineHasText && i > lineStart) return false;  // a line of blanks only
      lineStart = i + 1;
      lineHasText = false;
    } else if (code == ' ' || code == '\t') {
      // blanks inside a line are content
    } else if (!isPlainPrintable(code)) {
      return false;
    } else {
      lineHasText = true;
    }
    i += len;
  }
  return lineHasText || lineStart == text.size();
}

}  // namespace corvane::config::internal
