// The wire form of UnitFacts: integers as 8 little-endian-agnostic bytes in host order (both
// ends are the same binary on the same machine), strings as a length and their bytes, lists as
// a count and their items. Decoding checks every length against what is left.
#include "extract/facts.h"

#include <cstring>

namespace corvane::extract {
namespace {

// Fields go into one buffer with no tags or separators, so a value is known only by its position.
// Reader has to make the matching calls in the same order.
class Writer {
 public:
  void Int(std::int64_t v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out_.append(b, sizeof v);
  }
  // The length prefix lets a string hold any byte, zero bytes included. "f()" takes 8 + 3 = 11
  // bytes, an empty string 8.
  void Str(std::string_view s) {
    Int(static_cast<std::int64_t>(s.size()));
    out_.append(s);
  }
  // Moves the buffer out, so the Writer is finished after this call.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// A view that shrinks from the front as values are read. It does not own the bytes, which must
// outlive it. A failed Str or Count may already have consumed its integer, so the caller has to
// stop at the first false.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  // With fewer than eight bytes left, neither `v` nor the position changes.
  bool Int(std::int64_t& v) {
    if (in_.size() < sizeof v) return false;
    std::memcpy(&v, in_.data(), sizeof v);
    in_.remove_prefix(sizeof v);
    return true;
  }
  bool Bool(bool& v) {
    std::int64_t i = 0;
    if (!Int(i)) return false;
    v = i != 0;
    return true;
  }
  bool Str(std::string& s) {
    std::int64_t n = 0;
    // The length is compared with what remains after the prefix, before anything is copied: with 5
    // bytes left, a length of 6 fails.
    if (!Int(n) || n < 0 || static_cast<std::uint64_t>(n) > in_.size()) return false;
    s.assign(in_.substr(0, static_cast<std::size_t>(n)));
    in_.remove_prefix(static_cast<std::size_t>(n));
    return true;
  }
  // Keeps the caller's resize in proportion to the input: with 40 bytes left after the count, 5
  // items pass and 6 fail.
  bool Count(std::size_t& n) {
    std::int64_t i = 0;
    // Every item takes at least eight bytes, which bounds a forged count.
    if (!Int(i) || i < 0 || static_cast<std::uint64_t>(i) > in_.size() / 8) return false;
    n = static_cast<std::size_t>(i);
    return true;
  }
  bool Done() const { return in_.empty(); }

 private:
  std::string_view in_;
};

}  // namespace

std::string_view EdgeKindName(EdgeKind kind) {
  switch (kind) {
    case EdgeKind::kCalls:
      return "CALLS";
    case EdgeKind::kDispatches:
      return "DISPATCHES";
    case EdgeKind::kReferences:
      return "REFERENCES";
    case EdgeKind::kInherits:
      return "INHERITS";
    case EdgeKind::kContains:
      return "CONTAINS";
    case EdgeKind::kImports:
      return "IMPORTS";
  }
  return "";
}

// A new kind needs a case here and in EdgeKindName, and a higher kEdgeKindCount, or DecodeFacts
// rejects it. A value outside the enumerators gives an empty view.
std::string_view EdgeKindFlag(EdgeKind kind) {
  switch (kind) {
    case EdgeKind::kCalls:
      return "calls";
    case EdgeKind::kDispatches:
      return "dispatches";
    case EdgeKind::kReferences:
      return "references";
    case EdgeKind::kInherits:
      return "inherits";
    case EdgeKind::kContains:
      return "contains";
    case EdgeKind::kImports:
      return "imports";
  }
  return "";
}

// The order of these calls is the format. DecodeFacts mirrors it, so a field added here must be
// read there at the same place.
std::string EncodeFacts(const UnitFacts& facts) {
  Writer w;
  w.Str(facts.mainFile);
  w.Int(static_cast<std::int64_t>(facts.projectFiles.size()));
  for (const std::string& f : facts.projectFiles) w.Str(f);
  w.Str(facts.language);
  w.Int(static_cast<std::int64_t>(facts.decls.size()));
  for (const DeclFact& d : facts.decls) {
    w.Str(d.key);
    w.Str(d.id);
    w.Str(d.name);
    w.Str(d.usr);
    w.Str(d.nodeType);
    w.Str(d.kind);
    w.Str(d.file);
    w.Str(d.parentKey);
    w.Str(d.language);
    w.Int(d.line);
    w.Int(d.endLine);
    w.Int(d.isDefinition);
    w.Int(d.isVirtual);
    w.Int(d.isInternal);
  }
  w.Int(static_cast<std::int64_t>(facts.refs.size()));
  for (const RefFact& r : facts.refs) {
    w.Str(r.sourceKey);
    w.Str(r.targetKey);
    w.Str(r.siteFile);
    // Written as the enumerator's number, kReferences as 2, so reordering EdgeKind changes the
    // encoding.
    w.Int(static_cast<std::int64_t>(r.kind));
    w.Int(r.dynamic);
    w.Int(r.line);
    w.Int(r.column);
    w.Int(r.spellingLine);
    w.Int(r.spellingColumn);
    w.Str(r.via);
  }
  w.Int(facts.errorCount);
  w.Str(facts.firstError);
  w.Int(static_cast<std::int64_t>(facts.unknownFlags.size()));
  for (const std::string& f : facts.unknownFlags) w.Str(f);
  w.Int(facts.failed);
  w.Int(facts.missedFile);
  w.Int(static_cast<std::int64_t>(facts.inputs.size()));
  for (const InputFile& f : facts.inputs) {
    w.Str(f.path);
    w.Str(f.digest);
  }
  return w.Take();
}

// Starts from an empty UnitFacts so that nothing from an earlier use remains. On false, `facts`
// may be partly filled and should be discarded. The `||` chains read left to right and stop at the
// first failure, which keeps the reads in the encoder's order.
bool DecodeFacts(std::string_view bytes, UnitFacts& facts) {
  Reader r(bytes);
  facts = UnitFacts();
  std::size_t n = 0;
  if (!r.Str(facts.mainFile) || !r.Count(n)) return false;
  // The list is sized first and its items are then filled in place, which frees `n` for the next
  // count.
  facts.projectFiles.resize(n);
  for (std::string& f : facts.projectFiles) {
    if (!r.Str(f)) return false;
  }
  if (!r.Str(facts.language) || !r.Count(n)) return false;
  facts.decls.resize(n);
  for (DeclFact& d : facts.decls) {
    if (!r.Str(d.key) || !r.Str(d.id) || !r.Str(d.name) || !r.Str(d.usr) || !r.Str(d.nodeType) ||
        !r.Str(d.kind) || !r.Str(d.file) || !r.Str(d.parentKey) || !r.Str(d.language) ||
        !r.Int(d.line) || !r.Int(d.endLine) || !r.Bool(d.isDefinition) || !r.Bool(d.isVirtual) ||
        !r.Bool(d.isInternal)) {
      return false;
    }
  }
  if (!r.Count(n)) return false;
  facts.refs.resize(n);
  for (RefFact& f : facts.refs) {
    std::int64_t kind = 0;
    // The kind is range-checked as an integer before the cast: 0 to 5 pass, 6 fails. No RefFact
    // thus leaves here with a kind that the name functions lack.
    if (!r.Str(f.sourceKey) || !r.Str(f.targetKey) || !r.Str(f.siteFile) || !r.Int(kind) ||
        kind < 0 || kind >= kEdgeKindCount || !r.Bool(f.dynamic) || !r.Int(f.line) ||
        !r.Int(f.column) || !r.Int(f.spellingLine) || !r.Int(f.spellingColumn) || !r.Str(f.via)) {
      return false;
    }
    f.kind = static_cast<EdgeKind>(kind);
  }
  if (!r.Int(facts.errorCount) || !r.Str(facts.firstError) || !r.Count(n)) return false;
  facts.unknownFlags.resize(n);
  for (std::string& f : facts.unknownFlags) {
    if (!r.Str(f)) return false;
  }
  if (!r.Bool(facts.failed) || !r.Bool(facts.missedFile) || !r.Count(n)) return false;
  facts.inputs.resize(n);
  for (InputFile& f : facts.inputs) {
    if (!r.Str(f.path) || !r.Str(f.digest)) return false;
  }
  // Leftover bytes mean that the input is not one exact encoding, so they fail too.
  return r.Done();
}

}  // namespace corvane::extract
