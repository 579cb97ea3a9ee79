// Fuzz target for the result document writer. A CriticalityResult is built from the fuzz bytes
// (arbitrary strings, any 64-bit pattern as a float, every kind of option value) and encoded.
// When the record holds a non-finite float, encoding must fail with the text naming the first
// one in document order; otherwise the output must be one line of valid UTF-8 with no raw
// "<", ">", "&", U+2028 or U+2029, must read back with the tokenizer, and every value must come
// back: strings as the input with invalid bytes replaced by U+FFFD, floats as exactly the same
// 64-bit value, optional members present exactly when non-zero.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "algorithms/result.h"
#include "algorithms/result_json.h"
#include "fuzz_support.h"

namespace corvane::fuzz {
namespace {

using algorithms::CriticalityResult;

// Mixes four sources so that each branch of the writer is reached: raw bit patterns give NaN,
// infinities, subnormals and -0.0, the library call gives finite values over the whole range, the
// quotient gives everyday fractions, and the default gives the exact zero that optional members
// are left out for.
double anyDouble(FuzzedDataProvider& p) {
  switch (p.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::bit_cast<double>(p.ConsumeIntegral<std::uint64_t>());
    case 1:
      return p.ConsumeFloatingPoint<double>();
    case 2:
      // The divisor starts at 1, so the quotient is finite: 7 / 8 gives 0.875, while 1 / 3 needs a
      // long decimal form to read back exactly.
      return static_cast<double>(p.ConsumeIntegral<std::int32_t>()) /
             static_cast<double>(p.ConsumeIntegralInRange<std::int32_t>(1, 1 << 20));
    default:
      return 0.0;
  }
}

// Reads the fuzz bytes in a fixed order, so moving a call changes what record a saved input stands
// for. Input that runs out is no error: the provider then returns empty strings and the lowest
// value of each range, and the record is still complete.
CriticalityResult build(FuzzedDataProvider& p) {
  CriticalityResult r;
  r.Algorithm = p.ConsumeRandomLengthString(32);
  r.ComputationTime = p.ConsumeIntegral<std::int64_t>();
  r.TotalNodes = p.ConsumeIntegral<std::int64_t>();
  // Zero nodes is a wanted case: the document must then hold an empty array, since check() insists
  // on the array kind.
  int nodes = p.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < nodes; ++i) {
    algorithms::TopNode t;
    t.NodeID = p.ConsumeRandomLengthString(32);
    t.Score = anyDouble(p);
    t.Rank = p.ConsumeIntegral<std::int64_t>();
    auto& m = t.Metadata;
    m.DegreeIn = p.ConsumeIntegral<std::int64_t>();
    m.DegreeOut = p.ConsumeIntegral<std::int64_t>();
    m.FilePath = p.ConsumeRandomLengthString(32);
    m.NodeType = p.ConsumeRandomLengthString(16);
    m.NodeName = p.ConsumeRandomLengthString(32);
    m.GitFrequency = anyDouble(p);
    m.BaseScore = anyDouble(p);
    m.GitBonus = anyDouble(p);
    m.PageRankScore = anyDouble(p);
    m.DegreeScore = anyDouble(p);
    r.TopNodes.push_back(std::move(t));
  }
  auto& s = r.Statistics;
  s.MaxScore = anyDouble(p);
  s.MinScore = anyDouble(p);
  s.MeanScore = anyDouble(p);
  s.MedianScore = anyDouble(p);
  s.StdDeviation = anyDouble(p);
  s.NodesScored = p.ConsumeIntegral<std::int64_t>();
  s.EdgesUsed = p.ConsumeIntegral<std::int64_t>();
  // A random 64-bit integer is almost never zero, so a coin flip supplies the zero that makes the
  // writer leave the member out.
  s.GitFilesFound = p.ConsumeBool() ? 0 : p.ConsumeIntegral<std::int64_t>();
  s.Convergence = p.ConsumeBool() ? 0 : p.ConsumeIntegral<std::int64_t>();
  int options = p.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < options; ++i) {
    // Keys may repeat, and the later value then replaces the earlier one. The map can therefore
    // end up with fewer than `options` entries, which is why check() counts the map.
    std::string key = p.ConsumeRandomLengthString(16);
    switch (p.ConsumeIntegralInRange(0, 4)) {
      case 0:
        r.Options[key] = p.ConsumeRandomLengthString(16);
        break;
      case 1:
        r.Options[key] = p.ConsumeBool();
        break;
      case 2:
        r.Options[key] = p.ConsumeIntegral<std::int64_t>();
        break;
      case 3:
        r.Options[key] = anyDouble(p);
        break;
      default: {
        std::vector<std::string> list(p.ConsumeIntegralInRange<std::size_t>(0, 3));
        for (std::string& e : list) e = p.ConsumeRandomLengthString(8);
        r.Options[key] = list;
      }
    }
  }
  return r;
}

// The first non-finite float in document order, as the writer names it; empty when none.
std::string firstNonFinite(const CriticalityResult& r) {
  // Flattens the floats into the order the document has them: each node's in turn, then the
  // statistics, then the options. With a GitBonus of -infinity and a MaxScore of NaN the answer is
  // "-Inf". A reordering in the writer has to be repeated here, or the expected error text is
  // wrong.
  std::vector<double> order;
  for (const auto& t : r.TopNodes) {
    const auto& m = t.Metadata;
    order.insert(order.end(), {t.Score, m.GitFrequency, m.BaseScore, m.GitBonus, m.PageRankScore,
                               m.DegreeScore});
  }
  const auto& s = r.Statistics;
  order.insert(order.end(), {s.MaxScore, s.MinScore, s.MeanScore, s.MedianScore, s.StdDeviation});
  // Options count in the map's own iteration order, the same order check() expects their members
  // in.
  for (const auto& [key, value] : r.Options) {
    if (const double* d = std::get_if<double>(&value)) order.push_back(*d);
  }
  for (double d : order) {
    // NaN is named without its sign; only infinities are told apart by theirs.
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
  }
  return "";
}

// Looks a member up by position and then compares its key, so a wrong order fails as well as a
// missing name. The bounds test has to come first because the key test indexes with i. The result
// refers into `object`, which must outlive it.
const Value& member(const Value& object, std::size_t i, const char* key) {
  FUZZ_CHECK(object.kind == Value::Kind::kObject && i < object.members.size(),
             std::string("missing member ") + key);
  FUZZ_CHECK(object.members[i].first == key,
             "member " + std::to_string(i) + " is " + object.members[i].first + ", not " + key);
  return object.members[i].second;
}

void expectString(const Value& v, const std::string& original) {
  // Numbers and booleans keep their characters in `text` too, so without the kind test the number
  // 12 would pass for the string "12".
  FUZZ_CHECK(v.kind == Value::Kind::kString, "not a string");
  FUZZ_CHECK(v.text == ReplaceInvalidUtf8(original), "string does not read back");
}

void expectInt(const Value& v, std::int64_t want) {
  std::int64_t got = 0;
  FUZZ_CHECK(v.kind == Value::Kind::kNumber && IntFits(v.text, &got) && got == want,
             "integer does not read back: " + v.text);
}

void expectFloat(const Value& v, double want) {
  double got = 0;
  FUZZ_CHECK(v.kind == Value::Kind::kNumber && FloatFits(v.text, &got), "float form: " + v.text);
  // Compares bits because == would accept 0.0 where -0.0 was written. NaN does not get this far:
  // check() returns earlier for records with non-finite floats.
  FUZZ_CHECK(std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want),
             "float " + v.text + " does not read back exactly");
}

// Walks the optional float members: present exactly when the value is not zero.
void expectOptionalFloats(const Value& object, std::size_t& i,
                          std::initializer_list<std::pair<const char*, double>> fields) {
  for (const auto& [key, value] : fields) {
    // True for -0.0 as well, so a negative zero must also be left out.
    if (value == 0.0) {
      // Looks at position i without advancing it, as the next member written takes that place.
      // With median_score 0 and std_deviation 1.5, i stays 3 for the first and moves to 4 after
      // the second.
      FUZZ_CHECK(i >= object.members.size() || object.members[i].first != key,
                 std::string("zero member written: ") + key);
      continue;
    }
    expectFloat(member(object, i++, key), value);
  }
}

void check(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  CriticalityResult r = build(provider);
  base::Result<std::string> encoded = algorithms::EncodeResultJSON(r);
  std::string bad = firstNonFinite(r);
  if (!bad.empty()) {
    // Success is ruled out before error() is read, and there is no document to inspect on this
    // path.
    FUZZ_CHECK(!encoded.ok(), "a non-finite float was encoded");
    FUZZ_CHECK(encoded.error().Text() == "json: unsupported value: " + bad,
               "error text " + encoded.error().Text());
    return;
  }
  FUZZ_CHECK(encoded.ok(), "encoding failed: " + encoded.error().Text());
  const std::string& doc = *encoded;
  // The first newline must also be the last byte, so a single search excludes raw newlines inside
  // strings. The empty test guards back().
  FUZZ_CHECK(!doc.empty() && doc.back() == '\n' && doc.find('\n') == doc.size() - 1,
             "not one line ending in a newline");
  FUZZ_CHECK(IsValidUtf8(doc), "document is not valid UTF-8");
  // This and the next test work on the raw bytes, because once the tree is read an escaped
  // character and a raw one look the same.
  FUZZ_CHECK(doc.find_first_of("<>&") == std::string::npos, "raw < > or &");
  FUZZ_CHECK(doc.find("\xE2\x80\xA8") == std::string::npos &&
                 doc.find("\xE2\x80\xA9") == std::string::npos,
             "raw U+2028 or U+2029");

  Value root;
  FUZZ_CHECK(ReadTree(doc, root), "document is not valid JSON");
  // member() shows that the expected keys are present; the count shows that nothing follows them.
  FUZZ_CHECK(root.members.size() == 6, "top-level member count");
  expectString(member(root, 0, "algorithm"), r.Algorithm);
  expectInt(member(root, 1, "computation_time_ms"), r.ComputationTime);
  expectInt(member(root, 2, "total_nodes"), r.TotalNodes);
  const Value& top = member(root, 3, "top_nodes");
  // Equal sizes are what make top.items[n] valid in the loop below.
  FUZZ_CHECK(top.kind == Value::Kind::kArray && top.items.size() == r.TopNodes.size(),
             "top node count");
  for (std::size_t n = 0; n < r.TopNodes.size(); ++n) {
    const algorithms::TopNode& t = r.TopNodes[n];
    const Value& node = top.items[n];
    FUZZ_CHECK(node.members.size() == 4, "top node member count");
    expectString(member(node, 0, "node_id"), t.NodeID);
    expectFloat(member(node, 1, "score"), t.Score);
    expectInt(member(node, 2, "rank"), t.Rank);
    const Value& m = member(node, 3, "metadata");
    expectInt(member(m, 0, "degree_in"), t.Metadata.DegreeIn);
    expectInt(member(m, 1, "degree_out"), t.Metadata.DegreeOut);
    expectString(member(m, 2, "file_path"), t.Metadata.FilePath);
    expectString(member(m, 3, "node_type"), t.Metadata.NodeType);
    expectString(member(m, 4, "node_name"), t.Metadata.NodeName);
    // Five members are fixed, and i then moves past each optional one found. If only git_bonus is
    // non-zero, it must be member 5 and i ends at 6.
    std::size_t i = 5;
    expectOptionalFloats(m, i,
                         {{"git_frequency", t.Metadata.GitFrequency},
                          {"base_score", t.Metadata.BaseScore},
                          {"git_bonus", t.Metadata.GitBonus},
                          {"pagerank_score", t.Metadata.PageRankScore},
                          {"degree_score", t.Metadata.DegreeScore}});
    FUZZ_CHECK(i == m.members.size(), "extra metadata members");
  }
  const Value& stats = member(root, 4, "statistics");
  const algorithms::Statistics& s = r.Statistics;
  expectFloat(member(stats, 0, "max_score"), s.MaxScore);
  expectFloat(member(stats, 1, "min_score"), s.MinScore);
  expectFloat(member(stats, 2, "mean_score"), s.MeanScore);
  // The first three floats are written even when zero. What follows shifts with the optional ones:
  // nodes_scored is member 3 when both are zero and member 5 when neither is.
  std::size_t i = 3;
  expectOptionalFloats(stats, i,
                       {{"median_score", s.MedianScore}, {"std_deviation", s.StdDeviation}});
  expectInt(member(stats, i++, "nodes_scored"), s.NodesScored);
  expectInt(member(stats, i++, "edges_used"), s.EdgesUsed);
  if (s.GitFilesFound != 0) expectInt(member(stats, i++, "git_files_found"), s.GitFilesFound);
  if (s.Convergence != 0) expectInt(member(stats, i++, "convergence_iterations"), s.Convergence);
  FUZZ_CHECK(i == stats.members.size(), "extra statistics members");

  const Value& options = member(root, 5, "options");
  FUZZ_CHECK(options.kind == Value::Kind::kObject && options.members.size() == r.Options.size(),
             "option count");
  std::size_t k = 0;
  for (const auto& [key, value] : r.Options) {
    const auto& [gotKey, got] = options.members[k++];
    // Keys are matched by position, not looked up, since different invalid keys can become the
    // same text: "\xFF" and "\xFE" both read back as U+FFFD, and both members must be there.
    FUZZ_CHECK(gotKey == ReplaceInvalidUtf8(key), "option key does not read back");
    if (const auto* str = std::get_if<std::string>(&value)) {
      expectString(got, *str);
    } else if (const bool* b = std::get_if<bool>(&value)) {
      FUZZ_CHECK(got.kind == Value::Kind::kBool && got.text == (*b ? "true" : "false"), "bool");
    } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
      expectInt(got, *n);
    } else if (const double* d = std::get_if<double>(&value)) {
      expectFloat(got, *d);
    } else {
      // std::get throws if the value holds anything but a list, so a further kind of option value
      // needs its own branch above.
      const auto& list = std::get<std::vector<std::string>>(value);
      FUZZ_CHECK(got.kind == Value::Kind::kArray && got.items.size() == list.size(), "list");
      for (std::size_t j = 0; j < list.size(); ++j) expectString(got.items[j], list[j]);
    }
  }
}

}  // namespace
}  // namespace corvane::fuzz

// libFuzzer calls this once per input. The record, document and tree are local to check(), so one
// input leaves nothing behind for the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::check(data, size);
  return 0;
}
