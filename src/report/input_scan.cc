// Second looks at the input files. The digests go through OpenSSL's EVP interface over the
// mapped file. The edge and line scans use the same tokenizer as the loader but keep only what
// the report shows; they run after the loader accepted the files, so a parse failure here only
// leaves the examples or the lines out.
#include "report/input_scan.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "base/json_reader.h"
#include "base/mapped_file.h"

namespace corvane::report {
namespace {

using base::JsonEvent;
using base::JsonReader;

// Skips the value that `first` starts (its first event already read).
bool skipValue(JsonReader& r, JsonEvent first) {
  if (first != JsonEvent::kBeginObject && first != JsonEvent::kBeginArray) {
    return first != JsonEvent::kError;
  }
  std::size_t depth = 1;
  while (depth > 0) {
    JsonEvent e = r.Next();
    if (e == JsonEvent::kError || e == JsonEvent::kEnd) return false;
    if (e == JsonEvent::kBeginObject || e == JsonEvent::kBeginArray) ++depth;
    if (e == JsonEvent::kEndObject || e == JsonEvent::kEndArray) --depth;
  }
  return true;
}

bool equalFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Calls `element(reader, firstEvent)` for each element of the top-level list (a bare array, or
// the array under the wrapper key matched without regard to letter case).
template <class Fn>
void forEachElement(JsonReader& r, std::string_view wrapperKey, Fn element) {
  JsonEvent e = r.Next();
  auto list = [&r, &element]() {
    for (;;) {
      JsonEvent x = r.Next();
      if (x == JsonEvent::kEndArray || x == JsonEvent::kError) return;
      if (!element(r, x)) return;
    }
  };
  if (e == JsonEvent::kBeginArray) {
    list();
    return;
  }
  if (e != JsonEvent::kBeginObject) return;
  for (;;) {
    e = r.Next();
    if (e != JsonEvent::kKey) return;
    const bool isList = equalFold(r.Text(), wrapperKey);
    e = r.Next();
    if (isList && e == JsonEvent::kBeginArray) {
      list();
    } else if (!skipValue(r, e)) {
      return;
    }
  }
}

std::string hexOf(const unsigned char* digest, unsigned int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

}  // namespace

std::string Sha256(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    return std::string();
  }
  return hexOf(digest, length);
}

namespace {

// SHA-256 over a mapped file in order, giving back the pages already hashed.
class Digest {
 public:
  explicit Digest(base::InputFile& file) : file_(file), ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    ok_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
  }
  // Hashes the bytes up to `offset` not hashed yet.
  void UpTo(std::size_t offset) {
    const std::string_view data = file_.data();
    offset = std::min(offset, data.size());
    if (offset <= done_) return;
    ok_ = ok_ && EVP_DigestUpdate(ctx_.get(), data.data() + done_, offset - done_) == 1;
    done_ = offset;
    file_.ReleaseBefore(offset);
  }
  static void Hook(void* self, std::size_t offset) { static_cast<Digest*>(self)->UpTo(offset); }
  // The lower-case hex digest of the whole file ("" when the library failed).
  std::string Finish() {
    const std::size_t size = file_.data().size();
    constexpr std::size_t kStep = std::size_t{8} << 20;
    while (done_ < size) UpTo(done_ + kStep);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), digest, &length) != 1) return std::string();
    return hexOf(digest, length);
  }

 private:
  base::InputFile& file_;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
  std::size_t done_ = 0;
  bool ok_ = false;
};

// properties.line of every node record read by `r` into `lines` (by node index).
void readLines(JsonReader& r, const graph::Graph& g, std::vector<std::int64_t>& lines);

}  // namespace

base::Error DescribeFile(const std::string& path, InputFileInfo& info) {
  info.path = path;
  base::Result<base::InputFile> file = base::InputFile::Open(path);
  if (!file.ok()) return file.error();
  info.bytes = static_cast<std::int64_t>(file->data().size());
  // In steps, giving back the pages already hashed, so a large input never stays resident.
  Digest digest(*file);
  info.sha256 = digest.Finish();
  return {};
}

base::Error DescribeNodesFile(const std::string& path, const graph::Graph& g, InputFileInfo& info,
                              std::vector<std::int64_t>& lines) {
  info.path = path;
  lines.assign(static_cast<std::size_t>(g.GetNodeCount()), 0);
  base::Result<base::InputFile> file = base::InputFile::Open(path);
  if (!file.ok()) return file.error();
  info.bytes = static_cast<std::int64_t>(file->data().size());
  // One pass over one mapping: the reader hashes what it has read as it goes.
  Digest digest(*file);
  JsonReader r(file->data());
  r.SetReleaseHook(&Digest::Hook, &digest, std::size_t{4} << 20);
  readLines(r, g, lines);
  info.sha256 = digest.Finish();
  return {};
}

std::vector<SkippedEdge> FindSkippedEdges(const std::string& edgesFile, const graph::Graph& g,
                                          std::size_t limit) {
  std::vector<SkippedEdge> found;
  base::Result<base::InputFile> file = base::InputFile::Open(edgesFile);
  if (!file.ok()) return found;
  JsonReader r(file->data());
  forEachElement(r, "edges", [&](JsonReader& reader, JsonEvent first) {
    // A null element is an edge with empty endpoints, as the loader reads it.
    if (first != JsonEvent::kBeginObject && first != JsonEvent::kNull) {
      return skipValue(reader, first);
    }
    // Slots: source_id, src, source, target_id, dst, target; the last string of each counts.
    std::string slots[6];
    bool has[6] = {};
    while (first == JsonEvent::kBeginObject) {
      JsonEvent e = reader.Next();
      if (e == JsonEvent::kEndObject) break;
      if (e != JsonEvent::kKey) return false;
      std::string_view key = reader.Text();
      int slot = key == "source_id"   ? 0
                 : key == "src"       ? 1
                 : key == "source"    ? 2
                 : key == "target_id" ? 3
                 : key == "dst"       ? 4
                 : key == "target"    ? 5
                                      : -1;
      e = reader.Next();
      if (slot >= 0 && e == JsonEvent::kString) {
        slots[slot] = std::string(reader.Text());
        has[slot] = true;
      } else if (!skipValue(reader, e)) {
        return false;
      }
    }
    std::string source, target;
    for (int i = 0; i < 3; ++i) {
      if (has[i]) {
        source = slots[i];
        break;
      }
    }
    for (int i = 3; i < 6; ++i) {
      if (has[i]) {
        target = slots[i];
        break;
      }
    }
    const bool sourceMissing = !g.FindNode(source).has_value();
    const bool targetMissing = !g.FindNode(target).has_value();
    if (sourceMissing || targetMissing) {
      found.push_back(SkippedEdge{source, target,
                                  sourceMissing && targetMissing ? "both"
                                  : sourceMissing                ? "source"
                                                                 : "target"});
    }
    return found.size() < limit;
  });
  return found;
}

namespace {

void readLines(JsonReader& r, const graph::Graph& g, std::vector<std::int64_t>& lines) {
  forEachElement(r, "nodes", [&](JsonReader& reader, JsonEvent first) {
    if (first != JsonEvent::kBeginObject) return skipValue(reader, first);
    std::string id;
    std::int64_t line = 0;
    for (;;) {
      JsonEvent e = reader.Next();
      if (e == JsonEvent::kEndObject) break;
      if (e != JsonEvent::kKey) return false;
      const bool isId = reader.Text() == "id" || equalFold(reader.Text(), "id");
      const bool isProps = reader.Text() == "properties" || equalFold(reader.Text(), "properties");
      e = reader.Next();
      if (isId && e == JsonEvent::kString) {
        id = std::string(reader.Text());
      } else if (isProps && e == JsonEvent::kBeginObject) {
        for (;;) {
          JsonEvent p = reader.Next();
          if (p == JsonEvent::kEndObject) break;
          if (p != JsonEvent::kKey) return false;
          const bool isLine = reader.Text() == "line";
          p = reader.Next();
          if (isLine && p == JsonEvent::kNumber) {
            std::string_view text = reader.Text();
            std::int64_t value = 0;
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            line = ec == std::errc() && ptr == text.data() + text.size() && value > 0 ? value : 0;
          } else if (!skipValue(reader, p)) {
            return false;
          }
        }
      } else if (!skipValue(reader, e)) {
        return false;
      }
    }
    if (std::optional<NodeIndex> v = g.FindNode(id)) lines[*v] = line;
    return true;
  });
}

}  // namespace

std::vector<std::int64_t> ReadNodeLines(const std::string& nodesFile, const graph::Graph& g) {
  std::vector<std::int64_t> lines(static_cast<std::size_t>(g.GetNodeCount()), 0);
  base::Result<base::InputFile> file = base::InputFile::Open(nodesFile);
  if (!file.ok()) return lines;
  JsonReader r(file->data());
  readLines(r, g, lines);
  return lines;
}

}  // namespace corvane::report
