// A compact JSON writer that builds a whole document in one string: no white space, HTML-safe
// string escapes, the result document's float form, and the first non-finite float remembered
// as the error "json: unsupported value: NaN" (or +Inf, -Inf).
#ifndef CORVANE_BASE_JSON_WRITER_H_
#define CORVANE_BASE_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvane::base {

// Appends `text` as a JSON string in double quotes. Escapes: \" \\ \b \f \n \r \t, other bytes
// below 0x20 as \u00xx, < > & as \u003c \u003e \u0026, U+2028 and U+2029 as \u2028 and \u2029,
// and each byte that is not part of a valid UTF-8 sequence (overlong forms, surrogates, code
// points above U+10FFFF, stray or truncated bytes) as \ufffd.
void AppendJSONString(std::string& out, std::string_view text);

class JSONWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // Starts an object member; the next call writes its value.
  void Key(std::string_view key);
  void String(std::string_view value);
  void Int(std::int64_t value);
  void Bool(bool value);
  void Null();
  // A non-finite value is written as null and recorded; Status() then reports it.
  void Float(double value);

  // Room for a document of about `bytes`, so a large document is built without regrowing.
  void Reserve(std::size_t bytes) { out_.reserve(bytes); }

  // Empty unless a non-finite float was written.
  const Error& Status() const { return error_; }
  const std::string& Text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void beforeValue();

  std::string out_;
  std::vector<bool> firstInContainer_;
  bool afterKey_ = false;
  Error error_;
};

}  // namespace corvane::base

#endif  // CORVANE_BASE_JSON_WRITER_H_
