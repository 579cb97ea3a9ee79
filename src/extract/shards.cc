// The shard file: a magic line, then (each number as 8 little-endian bytes, each text as its
// length and bytes) the version, the fingerprint, K, N, the total number of units, the number of
// units in this shard and for each its shown file and encoded facts; last the SHA-256 of all
// that, so a file cut short by a failed upload or damaged on the way is refused, never merged.
#include "extract/shards.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "base/digest.h"
#include "base/file_io.h"

namespace corvane::extract {
namespace {

constexpr std::string_view kMagic = "corvane-extract shard 1\n";
constexpr std::size_t kDigestSize = 32;

void putInt(std::string& out, std::uint64_t n) {
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((n >> (8 * i)) & 0xff);
  out.append(b, 8);
}

void putStr(std::string& out, std::string_view s) {
  putInt(out, s.size());
  out += s;
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool Int(std::uint64_t& n) {
    if (in_.size() < 8) return false;
    n = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      n |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[i])) << (8 * i);
    }
    in_.remove_prefix(8);
    return true;
  }
  bool Int(std::int64_t& n) {
    std::uint64_t u = 0;
    if (!Int(u) || u > static_cast<std::uint64_t>(INT64_MAX)) return false;
    n = static_cast<std::int64_t>(u);
    return true;
  }
  bool Str(std::string_view& s) {
    std::uint64_t n = 0;
    if (!Int(n) || n > in_.size()) return false;
    s = in_.substr(0, n);
    in_.remove_prefix(n);
    return true;
  }
  bool Done() const { return in_.empty(); }

 private:
  std::string_view in_;
};

bool isShardName(const std::string& name) {
  std::int64_t k = 0, n = 0;
  constexpr std::string_view prefix = "corvane-extract-shard-";
  constexpr std::string_view suffix = ".facts";
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  std::size_t of = middle.find("-of-");
  if (of == std::string::npos) return false;
  return ParseShardSpec(middle.substr(0, of) + "/" + middle.substr(of + 4), k, n);
}

std::string place(const Shard& s) {
  return std::to_string(s.index) + "/" + std::to_string(s.count);
}

}  // namespace

bool ParseShardSpec(std::string_view text, std::int64_t& index, std::int64_t& count) {
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  auto number = [](std::string_view s, std::int64_t& v) {
    if (s.empty() || s.size() > 9) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
  };
  return number(text.substr(0, slash), index) && number(text.substr(slash + 1), count) &&
         index >= 1 && index <= count;
}

std::string ShardFileName(std::int64_t index, std::int64_t count) {
  return "corvane-extract-shard-" + std::to_string(index) + "-of-" + std::to_string(count) +
         ".facts";
}

std::string EncodeShard(const Shard& shard) {
  std::string out(kMagic);
  putStr(out, shard.version);
  putStr(out, shard.fingerprint);
  putStr(out, shard.kinds);
  putInt(out, static_cast<std::uint64_t>(shard.index));
  putInt(out, static_cast<std::uint64_t>(shard.count));
  putInt(out, static_cast<std::uint64_t>(shard.totalUnits));
  putInt(out, shard.units.size());
  for (const ShardUnit& u : shard.units) {
    putStr(out, u.file);
    putStr(out, EncodeFacts(u.facts));
  }
  out += base::Sha256(out);
  return out;
}

base::Result<Shard> DecodeShard(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic.substr(0, std::min(bytes.size(), kMagic.size()))) {
    return base::Error::New("not a shard file");
  }
  if (bytes.size() < kMagic.size() + kDigestSize) return base::Error::New("truncated");
  std::string_view body = bytes.substr(0, bytes.size() - kDigestSize);
  if (base::Sha256(body) != bytes.substr(body.size())) {
    return base::Error::New("truncated or corrupt");
  }
  Reader r(body.substr(kMagic.size()));
  Shard shard;
  std::string_view version, fingerprint, kinds;
  std::uint64_t units = 0;
  if (!r.Str(version) || !r.Str(fingerprint) || !r.Str(kinds) || !r.Int(shard.index) ||
      !r.Int(shard.count) || !r.Int(shard.totalUnits) || !r.Int(units) || shard.index < 1 ||
      shard.index > shard.count || units > body.size()) {
    return base::Error::New("corrupt");
  }
  shard.version = version;
  shard.fingerprint = fingerprint;
  shard.kinds = kinds;
  shard.units.resize(units);
  for (ShardUnit& u : shard.units) {
    std::string_view file, facts;
    if (!r.Str(file) || !r.Str(facts) || !DecodeFacts(facts, u.facts)) {
      return base::Error::New("corrupt");
    }
    u.file = file;
  }
  if (!r.Done()) return base::Error::New("corrupt");
  return shard;
}

base::Result<std::vector<Shard>> ReadShardSet(const std::vector<std::string>& paths,
                                              std::vector<std::string>& files) {
  std::vector<std::string> found;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      std::vector<std::string> here;
      for (const auto& entry : std::filesystem::directory_iterator(p, ec)) {
        std::string name = entry.path().filename().string();
        if (isShardName(name)) here.push_back(entry.path().string());
      }
      if (ec) return base::Error::New("read " + p + ": " + ec.message());
      if (here.empty())
        return base::Error::New("no shard files (" + ShardFileName(1, 3) + " and the like) in " +
                                p);
      std::sort(here.begin(), here.end());
      found.insert(found.end(), here.begin(), here.end());
    } else {
      found.push_back(p);
    }
  }
  std::map<std::int64_t, std::size_t> byIndex;
  std::vector<Shard> shards;
  std::vector<std::string> names;
  for (const std::string& path : found) {
    base::Result<std::string> bytes = base::ReadFile(path);
    if (!bytes.ok()) return bytes.error();
    base::Result<Shard> shard = DecodeShard(*bytes);
    if (!shard.ok()) return base::Error::New("shard file " + path + ": " + shard.error().Text());
    if (!shards.empty()) {
      const Shard& first = shards.front();
      const std::string& firstPath = names.front();
      if (shard->version != first.version) {
        return base::Error::New("shards from different versions: " + firstPath + " (" +
                                first.version + ") and " + path + " (" + shard->version + ")");
      }
      if (shard->fingerprint != first.fingerprint || shard->totalUnits != first.totalUnits) {
        return base::Error::New("shards from different databases or settings: " + firstPath +
                                " and " + path);
      }
      if (shard->count != first.count) {
        return base::Error::New("shards of different splits: " + firstPath + " is shard " +
                                place(first) + ", " + path + " is shard " + place(*shard));
      }
    }
    if (auto it = byIndex.find(shard->index); it != byIndex.end()) {
      return base::Error::New("shard " + place(*shard) + " given twice: " + names[it->second] +
                              " and " + path);
    }
    byIndex.emplace(shard->index, shards.size());
    shards.push_back(std::move(shard).value());
    names.push_back(path);
  }
  if (shards.empty()) return base::Error::New("no shard files given");
  std::int64_t count = shards.front().count;
  std::string missing;
  for (std::int64_t k = 1; k <= count; ++k) {
    if (!byIndex.count(k)) {
      missing += (missing.empty() ? "" : ", ") + std::to_string(k) + "/" + std::to_string(count);
    }
  }
  if (!missing.empty()) return base::Error::New("shard " + missing + " missing");
  std::int64_t units = 0;
  for (const Shard& shard : shards) units += static_cast<std::int64_t>(shard.units.size());
  if (units != shards.front().totalUnits) {
    return base::Error::New("the shards hold " + std::to_string(units) + " units, not the " +
                            std::to_string(shards.front().totalUnits) + " of their database");
  }
  std::vector<Shard> ordered;
  files.clear();
  for (const auto& [k, i] : byIndex) {
    ordered.push_back(std::move(shards[i]));
    files.push_back(names[i]);
  }
  return ordered;
}

}  // namespace corvane::extract
