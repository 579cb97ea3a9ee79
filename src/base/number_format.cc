// Float formatting. std::to_chars gives the shortest round-trip digits in scientific form; the
// positional or exponent layout around them is chosen here, because neither the JSON form nor
// the "%v" form matches a std::chars_format choice.
#include "base/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace corvane::base {
namespace {

// The value is the digits with a point after the first, times ten to the exponent: 1.5e-7 is
// digits "15" with exponent -7.
struct Shortest {
  bool negative = false;
  std::string digits;  // significant digits, no leading zeros ("0" for zero)
  int exponent = 0;    // decimal exponent of the first digit
};

// Splits the scientific text at 'e' and drops the point. The value must be finite, because "inf"
// and "nan" contain no 'e' to split at.
Shortest shortestDigits(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string text(buf, res.ptr);
  Shortest s;
  std::size_t pos = 0;
  if (text[pos] == '-') {
    s.negative = true;
    ++pos;
  }
  std::size_t e = text.find('e', pos);
  for (std::size_t i = pos; i < e; ++i) {
    if (text[i] != '.') s.digits.push_back(text[i]);
  }
  // atoi takes the sign and leading zeros that to_chars writes, so "-07" gives -7 and "+21" gives
  // 21.
  s.exponent = std::atoi(text.c_str() + e + 1);
  return s;
}

// Places the point by exponent: "15" with -2 gives 0.015, "1" with 2 is padded to 100, and "125"
// with 1 is cut into 12.5.
std::string positional(const Shortest& s) {
  std::string out = s.negative ? "-" : "";
  int n = static_cast<int>(s.digits.size());
  if (s.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-s.exponent - 1), '0');
    out += s.digits;
  } else if (s.exponent + 1 >= n) {
    out += s.digits;
    out.append(static_cast<std::size_t>(s.exponent + 1 - n), '0');
  } else {
    out.append(s.digits, 0, static_cast<std::size_t>(s.exponent + 1));
    out += '.';
    out.append(s.digits, static_cast<std::size_t>(s.exponent + 1));
  }
  return out;
}

// The minimum only pads: with 2, exponent 7 becomes "07" but 300 stays "300".
std::string exponential(const Shortest& s, int minExponentDigits) {
  std::string out = s.negative ? "-" : "";
  out += s.digits[0];
  if (s.digits.size() > 1) {
    out += '.';
    out.append(s.digits, 1);
  }
  out += 'e';
  out += s.exponent < 0 ? '-' : '+';
  std::string exp = std::to_string(std::abs(s.exponent));
  if (static_cast<int>(exp.size()) < minExponentDigits) {
    exp.insert(0, static_cast<std::size_t>(minExponentDigits) - exp.size(), '0');
  }
  out += exp;
  return out;
}

}  // namespace

std::string FormatJSONFloat(double value) {
  Shortest s = shortestDigits(value);
  double magnitude = std::fabs(value);
  // Zero needs its own test because it lies below 1e-6 and would otherwise get an exponent.
  if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) return positional(s);
  return exponential(s, 1);
}

std::string FormatGoFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  Shortest s = shortestDigits(value);
  // The limits apply to the exponent of the shortest digits: 0.0001 has -4 and stays positional,
  // 0.00001 has -5 and becomes 1e-05.
  if (value != 0 && (s.exponent < -4 || s.exponent >= 6)) return exponential(s, 2);
  return positional(s);
}

std::string FormatFixed(double value, int precision) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // The largest double has 309 integer digits, so with sign and point any precision up to 201
  // fits. When a longer result overflows the buffer, to_chars reports an error and the caller gets
  // an empty string.
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (res.ec != std::errc()) return {};
  return std::string(buf, res.ptr);
}

}  // namespace corvane::base
