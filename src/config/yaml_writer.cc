// Writes a Config record as YAML. The layout is fixed by what users and tests compare byte for
// byte, and no emitter library produces it (both common ones indent list items differently), so
// the text is built here directly from the key table of each record:
//   - nested record keys stand 4 columns deeper than their parent key; list items stand 4
//     columns deeper than the list's key as "- item"; a record in a list item starts right after
//     the dash and its further keys line up 2 columns right of the dash; an empty list is [];
//   - floats take the shortest digits that read back exactly ("%v" form: 0.85, 1e-06), with
//     .inf, -.inf and .nan for the special values;
//   - a string is plain unless the shared resolver says a plain form would read back as
//     something else; then it is double-quoted with escapes. A string with line breaks becomes a
//     literal block when that reads back unchanged, else a double-quoted string with \n escapes.
#include "config/yaml_writer.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/number_format.h"
#include "config/config_fields.h"
#include "config/yaml_scalar.h"

namespace corvane::config::internal {
namespace {

constexpr int kIndent = 4;

std::string formatFloat(double value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value > 0 ? ".inf" : "-.inf";
  return base::FormatGoFloat(value);
}

// Appends `text` (valid UTF-8) in double quotes with YAML escapes for everything that is not a
// printable character, and for the YAML 1.1 line breaks and the byte-order mark.
void appendDoubleQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    char buf[12];
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case 0:
        out += "\\0";
        continue;
      case 0x1B:
        out += "\\e";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // A multi-byte sequence; the caller has checked it is valid.
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t code = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < len; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (code == 0x85) {
      out += "\\N";
    } else if (code == 0x2028) {
      out += "\\L";
    } else if (code == 0x2029) {
      out += "\\P";
    } else if (code <= 0x9F || code == 0xFEFF || code == 0xFFFE || code == 0xFFFF) {
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(code));
      out += buf;
    } else {
      out.append(text.substr(i, len));
    }
    i += len - 1;
  }
  out += '"';
}

class Encoder {
 public:
  base::Result<std::string> Run(const Config& config) {
    writeFields(config, 0, false);
    if (error_) return error_;
    return std::move(out_);
  }

 private:
  void pad(int columns) { out_.append(static_cast<std::size_t>(columns), ' '); }

  // Writes the fields of a record, keys at `column`; with `firstInline` the first key follows
  // text already on the line (a list item's dash).
  template <ConfigRecord Record>
  void writeFields(const Record& record, int column, bool firstInline) {
    bool first = true;
    ForEachField<Record>([&](const auto& f) {
      if (!(first && firstInline)) pad(column);
      first = false;
      out_ += f.key;
      out_ += ':';
      writeValue(record.*(f.member), column);
    });
  }

  // Each writeValue follows "key:" of a key at `column` and ends its last line.
  void writeValue(const std::string& value, int column) {
    out_ += ' ';
    writeString(value, column);
  }
  void writeValue(std::int64_t value, int) { out_ += ' ' + std::to_string(value) + '\n'; }
  void writeValue(double value, int) { out_ += ' ' + formatFloat(value) + '\n'; }
  void writeValue(bool value, int) { out_ += value ? " true\n" : " false\n"; }

  template <ConfigRecord Record>
  void writeValue(const Record& record, int column) {
    out_ += '\n';
    writeFields(record, column + kIndent, false);
  }

  template <class T>
  void writeValue(const std::vector<T>& items, int column) {
    if (items.empty()) {
      out_ += " []\n";
      return;
    }
    out_ += '\n';
    int dash = column + kIndent;
    for (const T& item : items) {
      pad(dash);
      out_ += "- ";
      if constexpr (std::is_same_v<T, std::string>) {
        writeString(item, dash);
      } else {
        writeFields(item, dash + 2, true);
      }
    }
  }

  // A string value after "key: " or "- ", owned by the key or dash at `column`.
  void writeString(const std::string& value, int column) {
    if (!IsValidUtf8(value)) {
      if (!error_) error_ = base::Error::New("yaml: string value is not valid UTF-8");
      out_ += "\"\"\n";
      return;
    }
    if (value.find('\n') != std::string::npos && CanWriteLiteral(value)) {
      writeLiteral(value, column + kIndent);
    } else if (NeedsQuotes(value)) {
      appendDoubleQuoted(out_, value);
      out_ += '\n';
    } else {
      out_ += value;
      out_ += '\n';
    }
  }

  // "|" with the chomping indicator that keeps the trailing line breaks exactly.
  void writeLiteral(std::string_view value, int contentColumn) {
    std::size_t end = value.find_last_not_of('\n') + 1;
    std::size_t trailing = value.size() - end;
    out_ += trailing == 0 ? "|-\n" : trailing == 1 ? "|\n" : "|+\n";
    std::string_view body = value.substr(0, end);
    for (std::size_t start = 0;;) {
      std::size_t lineEnd = body.find('\n', start);
      std::string_view line = body.substr(start, lineEnd - start);
      if (!line.empty()) pad(contentColumn);
      out_ += line;
      out_ += '\n';
      if (lineEnd == std::string_view::npos) break;
      start = lineEnd + 1;
    }
    for (std::size_t k = 1; k < trailing; ++k) out_ += '\n';
  }

  std::string out_;
  base::Error error_;
};

}  // namespace

base::Result<std::string> EncodeConfig(const Config& config) { return Encoder().Run(config); }

}  // namespace corvane::config::internal
