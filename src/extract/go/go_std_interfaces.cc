// The table, written from the standard library's documentation (Go 1.19 to 1.22 agree).
#include "extract/go/go_std_interfaces.h"

#include <map>
#include <vector>

namespace corvane::extract::go {
namespace {

// The values are the owner, the method's name, and its numbers of parameters and results. The
// owner is the interface that declares the method, so `kRead` says `io.Reader` even inside
// `io.ReadWriter`, and a combined interface leads to the same method as its parts.
constexpr StdMethod kError{"error", "Error", 0, 1};
constexpr StdMethod kRead{"io.Reader", "Read", 1, 2};
constexpr StdMethod kWrite{"io.Writer", "Write", 1, 2};
constexpr StdMethod kClose{"io.Closer", "Close", 0, 1};
constexpr StdMethod kSeek{"io.Seeker", "Seek", 2, 2};
constexpr StdMethod kReadByte{"io.ByteReader", "ReadByte", 0, 2};
constexpr StdMethod kUnreadByte{"io.ByteScanner", "UnreadByte", 0, 1};
constexpr StdMethod kReadRune{"io.RuneReader", "ReadRune", 0, 3};
constexpr StdMethod kUnreadRune{"io.RuneScanner", "UnreadRune", 0, 1};
constexpr StdMethod kLen{"sort.Interface", "Len", 0, 1};
constexpr StdMethod kLess{"sort.Interface", "Less", 2, 1};
constexpr StdMethod kSwap{"sort.Interface", "Swap", 2, 0};

// The map is built on the first call and not changed afterwards, so spans into its vectors stay
// valid for the rest of the program. The views in it point at string literals.
const std::map<std::string_view, std::vector<StdMethod>>& table() {
  static const std::map<std::string_view, std::vector<StdMethod>> interfaces = {
      {"error", {kError}},
      {"io.Reader", {kRead}},
      {"io.Writer", {kWrite}},
      {"io.Closer", {kClose}},
      {"io.Seeker", {kSeek}},
      {"io.ReadWriter", {kRead, kWrite}},
      {"io.ReadCloser", {kRead, kClose}},
      {"io.WriteCloser", {kWrite, kClose}},
      {"io.ReadWriteCloser", {kRead, kWrite, kClose}},
      {"io.ReadSeeker", {kRead, kSeek}},
      {"io.ReaderAt", {{"io.ReaderAt", "ReadAt", 2, 2}}},
      {"io.WriterAt", {{"io.WriterAt", "WriteAt", 2, 2}}},
      {"io.ReaderFrom", {{"io.ReaderFrom", "ReadFrom", 1, 2}}},
      {"io.WriterTo", {{"io.WriterTo", "WriteTo", 1, 2}}},
      {"io.ByteReader", {kReadByte}},
      {"io.ByteScanner", {kReadByte, kUnreadByte}},
      {"io.ByteWriter", {{"io.ByteWriter", "WriteByte", 1, 1}}},
      {"io.RuneReader", {kReadRune}},
      {"io.RuneScanner", {kReadRune, kUnreadRune}},
      {"io.StringWriter", {{"io.StringWriter", "WriteString", 1, 2}}},
      {"fmt.Stringer", {{"fmt.Stringer", "String", 0, 1}}},
      {"fmt.GoStringer", {{"fmt.GoStringer", "GoString", 0, 1}}},
      {"fmt.Formatter", {{"fmt.Formatter", "Format", 2, 0}}},
      {"sort.Interface", {kLen, kLess, kSwap}},
      {"net/http.Handler", {{"net/http.Handler", "ServeHTTP", 2, 0}}},
      {"encoding.TextMarshaler", {{"encoding.TextMarshaler", "MarshalText", 0, 2}}},
      {"encoding.TextUnmarshaler", {{"encoding.TextUnmarshaler", "UnmarshalText", 1, 1}}},
      {"encoding.BinaryMarshaler", {{"encoding.BinaryMarshaler", "MarshalBinary", 0, 2}}},
      {"encoding.BinaryUnmarshaler", {{"encoding.BinaryUnmarshaler", "UnmarshalBinary", 1, 1}}},
      {"encoding/json.Marshaler", {{"encoding/json.Marshaler", "MarshalJSON", 0, 2}}},
      {"encoding/json.Unmarshaler", {{"encoding/json.Unmarshaler", "UnmarshalJSON", 1, 1}}},
  };
  return interfaces;
}

}  // namespace

// The name must match a key exactly, with the full import path: `net/http.Handler` is found,
// `http.Handler` is not. The result is a view into the table, not a copy.
std::span<const StdMethod> StdInterfaceMethods(std::string_view name) {
  auto it = table().find(name);
  if (it == table().end()) return {};
  return it->second;
}

// The order is that of the map's keys, compared byte by byte: `encoding.TextMarshaler` comes
// before `encoding/json.Marshaler` because `.` sorts before `/`. The list is made once, and later
// calls return the same storage.
std::span<const std::string_view> StdInterfaces() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& [name, methods] : table()) out.push_back(name);
    return out;
  }();
  return names;
}

}  // namespace corvane::extract::go
