// Number forms that the program's outputs fix byte for byte, all built on std::to_chars
// (shortest round-trip digits, or correctly rounded fixed precision with ties to even).
#ifndef CORVANE_BASE_NUMBER_FORMAT_H_
#define CORVANE_BASE_NUMBER_FORMAT_H_

#include <cstdint>
#include <string>

namespace corvane::base {

// The result document's float form (the value must be finite): shortest round-trip digits,
// positional when the magnitude is 0 or in [1e-6, 1e21), else exponent form with a sign and at
// least one exponent digit past a leading zero ("1e-7", "1.5e-7", "1e+21", "2.5e+300"); negative
// zero is "-0".
std::string FormatJSONFloat(double value);

// The "%v" form of a float, which is also the YAML float form: shortest round-trip digits,
// exponent form (two or more exponent digits: "1e-06", "1e+06") when the decimal exponent is
// below -4 or 6 or more, else positional ("0.85", "100000"). Infinities "+Inf"/"-Inf", "NaN"
// (the YAML writer spells those itself).
std::string FormatGoFloat(double value);

// "%.Nf": the nearest number with `precision` digits after the point (exact ties to even);
// "+Inf", "-Inf" and "NaN" for the special values.
std::string FormatFixed(double value, int precision);

}  // namespace corvane::base

#endif  // CORVANE_BASE_NUMBER_FORMAT_H_
