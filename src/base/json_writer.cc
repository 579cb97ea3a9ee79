// The JSON writer. Written here rather than taken from a library because the escapes (<, >, &,
// U+2028/U+2029, one \ufffd per invalid byte) and the float form are fixed byte for byte and no
// library produces them. UTF-8 validity follows the Unicode well-formed table: overlong forms,
// encoded surrogates (ED A0..BF) and code points above U+10FFFF are invalid, and each byte of an
// invalid or truncated sequence becomes one \ufffd on its own. Runs of plain bytes are appended
// in one piece.
#include "base/json_writer.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "base/number_format.h"

namespace corvane::base {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence starting at text[i] (which is >= 0x80), or 0 when the byte
// does not start one.
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char c = byte(i);
  const std::size_t left = text.size() - i;
  const auto cont = [&](std::size_t at, unsigned char lo, unsigned char hi) {
    return at < text.size() && byte(at) >= lo && byte(at) <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1, 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// Whether an ASCII byte needs an escape.
constexpr bool needsEscape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&';
}

}  // namespace

void AppendJSONString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t runStart = 0;
  std::size_t i = 0;
  const auto flush = [&] { out.append(text.data() + runStart, i - runStart); };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (!needsEscape(c)) {
        ++i;
        continue;
      }
      flush();
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
      }
      runStart = ++i;
      continue;
    }
    const std::size_t len = validSequenceLength(text, i);
    if (len == 0) {
      flush();
      out += "\\ufffd";
      runStart = ++i;
      continue;
    }
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (len == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      flush();
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 3;
      runStart = i;
      continue;
    }
    i += len;
  }
  flush();
  out += '"';
}

void JSONWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!firstInContainer_.empty()) {
    if (!firstInContainer_.back()) out_ += ',';
    firstInContainer_.back() = false;
  }
}

void JSONWriter::BeginObject() {
  beforeValue();
  out_ += '{';
  firstInContainer_.push_back(true);
}

void JSONWriter::EndObject() {
  out_ += '}';
  firstInContainer_.pop_back();
}

void JSONWriter::BeginArray() {
  beforeValue();
  out_ += '[';
  firstInContainer_.push_back(true);
}

void JSONWriter::EndArray() {
  out_ += ']';
  firstInContainer_.pop_back();
}

void JSONWriter::Key(std::string_view key) {
  beforeValue();
  AppendJSONString(out_, key);
  out_ += ':';
  afterKey_ = true;
}

void JSONWriter::String(std::string_view value) {
  beforeValue();
  AppendJSONString(out_, value);
}

void JSONWriter::Int(std::int64_t value) {
  beforeValue();
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, res.ptr);
}

void JSONWriter::Bool(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
}

void JSONWriter::Null() {
  beforeValue();
  out_ += "null";
}

void JSONWriter::Float(double value) {
  beforeValue();
  if (!std::isfinite(value)) {
    if (!error_) {
      const char* text = std::isnan(value) ? "NaN" : (value > 0 ? "+Inf" : "-Inf");
      error_ = Error::New(std::string("json: unsupported value: ") + text);
    }
    out_ += "null";
    return;
  }
  out_ += FormatJSONFloat(value);
}

}  // namespace corvane::base
