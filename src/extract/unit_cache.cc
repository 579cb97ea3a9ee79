// Cache entries live in one directory, one file per unit named by the SHA-256 of the unit's
// identity, so a unit's entry is replaced in place when its sources change and a changed command
// line or another version simply finds no entry. Entries are written by renaming a complete
// temporary file over the name (base::ReplaceFile), so two runs on one cache never see half an
// entry and need no lock: the last rename wins, and each entry is whole and true for the sources
// it lists. The digest at the end catches a truncated or damaged entry; the identity stored in
// it guards against a name shared by two identities. An entry that fails any check is never
// used: the unit is indexed again.
//
// The digests of the files an entry lists are computed once per run and compared with those the
// parse read; a file that cannot be read counts as changed. A unit whose include named a file
// that was not found is kept but always indexed again: the file may exist now, and no digest
// can tell.
#include "extract/unit_cache.h"

#include <string_view>

#include "base/digest.h"
#include "base/file_io.h"

namespace corvane::extract {
namespace {

constexpr std::string_view kMagic = "corvane-extract cache entry 1\n";
constexpr std::size_t kDigestSize = 32;

void putSize(std::string& out, std::uint64_t n) {
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((n >> (8 * i)) & 0xff);
  out.append(b, 8);
}

bool takeSize(std::string_view& in, std::uint64_t& n) {
  if (in.size() < 8) return false;
  n = 0;
  for (std::size_t i = 0; i < 8; ++i)
    n |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(8);
  return true;
}

}  // namespace

std::string EncodeCacheEntry(const std::string& identity, const UnitFacts& facts) {
  std::string out(kMagic);
  std::string encoded = EncodeFacts(facts);
  putSize(out, identity.size());
  out += identity;
  putSize(out, encoded.size());
  out += encoded;
  out += base::Sha256(out);
  return out;
}

base::Result<UnitFacts> DecodeCacheEntry(std::string_view bytes, const std::string& identity) {
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
    return base::Error::New(bytes.size() < kMagic.size() && kMagic.substr(0, bytes.size()) == bytes
                                ? "truncated"
                                : "not a cache entry of this version");
  }
  if (bytes.size() < kMagic.size() + 16 + kDigestSize) return base::Error::New("truncated");
  std::string_view body = bytes.substr(0, bytes.size() - kDigestSize);
  std::string_view in = body.substr(kMagic.size());
  std::uint64_t n = 0;
  if (!takeSize(in, n) || n > in.size()) return base::Error::New("truncated");
  std::string_view stored = in.substr(0, n);
  in.remove_prefix(n);
  std::uint64_t m = 0;
  if (!takeSize(in, m) || m != in.size()) {
    return base::Error::New(m > in.size() ? "truncated" : "corrupt");
  }
  if (base::Sha256(body) != bytes.substr(body.size())) return base::Error::New("corrupt");
  if (stored != identity) return base::Error::New("written for another unit or version");
  UnitFacts facts;
  if (!DecodeFacts(in, facts) || facts.inputs.empty() || facts.failed) {
    return base::Error::New("corrupt");
  }
  return facts;
}

UnitCache::UnitCache(std::string dir, std::string version)
    : dir_(std::move(dir)), version_(std::move(version)) {}

std::string UnitCache::Identity(const std::string& unit) const { return version_ + "\n" + unit; }

std::string UnitCache::pathOf(const std::string& identity) const {
  return dir_ + "/" + base::Hex(base::Sha256(identity)) + ".facts";
}

const std::string& UnitCache::digestOf(const std::string& path) {
  auto [it, inserted] = digests_.try_emplace(path);
  if (inserted) {
    base::Result<std::string> digest = base::Sha256OfFile(path);
    if (digest.ok()) it->second = std::move(digest).value();
  }
  return it->second;
}

CacheLookup UnitCache::Lookup(const std::string& identity) {
  CacheLookup result;
  std::string path = pathOf(identity);
  // An entry that cannot even be looked at (a cache directory that is not one) is no entry: the
  // unit is indexed, and storing its entry then reports the fault once for the run.
  if (base::QueryPath(path) != base::PathStatus::kExists) return result;
  base::Result<std::string> bytes = base::ReadFile(path);
  if (!bytes.ok()) {
    result.outcome = CacheLookup::Outcome::kBad;
    result.note = bytes.error().Text();
    return result;
  }
  base::Result<UnitFacts> facts = DecodeCacheEntry(*bytes, identity);
  if (!facts.ok()) {
    result.outcome = CacheLookup::Outcome::kBad;
    result.note = facts.error().Text();
    return result;
  }
  if (facts->missedFile) {
    result.outcome = CacheLookup::Outcome::kMissedFile;
    return result;
  }
  for (const InputFile& input : facts->inputs) {
    const std::string& now = digestOf(input.path);
    if (now.empty() || now != input.digest) result.changed.push_back(input.path);
  }
  if (!result.changed.empty()) {
    result.outcome = CacheLookup::Outcome::kChanged;
    return result;
  }
  result.outcome = CacheLookup::Outcome::kHit;
  result.facts = std::move(facts).value();
  return result;
}

base::Error UnitCache::Store(const std::string& identity, const UnitFacts& facts) {
  if (!dirMade_) {
    if (base::Error error = base::CreateDirectories(dir_, 0755)) return error;
    dirMade_ = true;
  }
  return base::ReplaceFile(pathOf(identity), EncodeCacheEntry(identity, facts), 0644);
}

}  // namespace corvane::extract
