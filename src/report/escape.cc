// Escaping by context. The UTF-8 check accepts exactly the well-formed sequences (no overlong
// forms, no surrogates, nothing above U+10FFFF), like the JSON writer, so the HTML text and the
// embedded JSON show the same characters.
#include "report/escape.h"

#include <cstdint>

namespace corvane::report {
namespace {

// Turns input bytes into page markup, and link templates into URLs. Text goes through append,
// which asks sequenceLength for the next well-formed UTF-8 sequence, copies longer sequences whole
// and escapes or replaces single bytes; a flag tells element text from attribute values.
// ExpandLink encodes the path first and then fills the template, and its result still has to pass
// through the attribute escaping. No state is kept between calls, and the append functions add to
// the caller's string without clearing it.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // The caller must pass i < text.size(), because the lead byte is read before any length check.
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t len = 0;
  // These bounds apply to the second byte alone. Four lead bytes narrow them: ED A0 80 would be
  // the surrogate U+D800, and hi = 0x9F rejects it at A0.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Has to come before the continuation bytes are read: E2 82 at the end of the text needs three
  // bytes and has two, so it yields 0.
  if (i + len > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return len;
}

void append(std::string& out, std::string_view text, bool attribute) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = sequenceLength(text, i);
    if (len == 0) {
      out += kReplacement;
      // Skips one byte, not the whole broken sequence, so C3 followed by '(' gives U+FFFD and
      // keeps the '('.
      ++i;
      continue;
    }
    if (len > 1) {
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    const char c = text[i++];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
        } else {
          out.push_back(c);
        }
        break;
      case '\'':
        if (attribute) {
          out += "&#39;";
        } else {
          out.push_back(c);
        }
        break;
      case '\t':
      case '\n':
        out.push_back(c);
        break;
      default:
        // Carriage return lands here too and is replaced; tab and line feed were taken above.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += kReplacement;
        } else {
          out.push_back(c);
        }
        break;
    }
  }
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view text) { append(out, text, false); }

void AppendHtmlAttribute(std::string& out, std::string_view text) { append(out, text, true); }

std::string ExpandLink(std::string_view link, std::string_view path, std::int64_t line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      encoded.push_back(ch);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  std::string t(link);
  if (line <= 0) {
    std::size_t at = t.find("{line}");
    if (at != std::string::npos) {
      // Searches back from the placeholder, so "{path}#L{line}" loses "#L{line}" and keeps
      // "{path}". The 6 is the length of "{line}".
      std::size_t hash = t.rfind('#', at);
      const std::size_t from = hash == std::string::npos ? at : hash;
      t.erase(from, at + 6 - from);
    }
  }
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    // One pass over the template: inserted text is not scanned again. Near the end compare clamps
    // the count, so a short tail simply fails to match.
    if (t.compare(i, 6, "{path}") == 0) {
      out += encoded;
      i += 6;
    } else if (t.compare(i, 6, "{line}") == 0) {
      out += std::to_string(line);
      i += 6;
    } else {
      out.push_back(t[i++]);
    }
  }
  return out;
}

bool SafeInScript(std::string_view json) {
  return json.find('<') == std::string_view::npos && json.find('>') == std::string_view::npos &&
         json.find("\xE2\x80\xA8") == std::string_view::npos &&
         json.find("\xE2\x80\xA9") == std::string_view::npos;
}

}  // namespace corvane::report
