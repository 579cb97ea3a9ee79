// The one scalar resolver shared by the configuration reader and writer: what an unquoted YAML
// scalar means (null, boolean, integer, float or string), the number and boolean conversions,
// and whether a string must be quoted to read back as the same string. Because the writer asks
// the very resolver the reader uses, a saved configuration loads back unchanged.
#ifndef CORVANE_CONFIG_YAML_SCALAR_H_
#define CORVANE_CONFIG_YAML_SCALAR_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::config::internal {

enum class ScalarKind { kNull, kBool, kInt, kFloat, kString };

// The kind of an unquoted, untagged scalar with this text.
ScalarKind ResolvePlain(std::string_view text);

// true/True/TRUE, y/Y/yes/Yes/YES, on/On/ON and their negative counterparts; else nothing.
std::optional<bool> ParseBool(std::string_view text);

enum class NumberStatus { kOk, kNotNumber, kOutOfRange };

// An integer in decimal, 0x, 0o or 0b form with an optional sign and underscores between
// digits, within the 64-bit signed range.
NumberStatus ParseInt(std::string_view text, std::int64_t& value);

// Any integer form above, or a float: decimal with a point and/or exponent, or .inf/-.inf/.nan
// in their three spellings. Overflow is an error; underflow gives the nearest representable
// value (0 or a subnormal).
NumberStatus ParseFloat(std::string_view text, double& value);

// True when `text` written without quotes would not read back as this same string: it would
// resolve to a non-string (also under the wider YAML 1.1 rules other readers apply:
// timestamps, sexagesimal and underscored numbers), is empty, has leading or trailing blanks,
// starts with an indicator character, contains ": " or " #", or holds a character that a
// plain scalar cannot carry (controls, line breaks, byte-order mark, invalid UTF-8).
bool NeedsQuotes(std::string_view text);

// True when `text` (which holds a line break) can be written as a literal block and read back
// unchanged: a first line that is not empty and does not start with a blank (the reader takes
// the block's indentation from it), no blank-only lines, and only printable characters.
bool CanWriteLiteral(std::string_view text);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace corvane::config::internal

#endif  // CORVANE_CONFIG_YAML_SCALAR_H_
