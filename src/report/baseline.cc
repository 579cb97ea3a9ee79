// The baseline is read with the shared pull reader, keeping only the handful of fields a
// comparison needs and skipping the rest, so a baseline of any size costs one pass and no tree.
// Places are compared only where both runs list them (their first kPlacesListed): a node that
// moved from place 300 to 150 is not reported, one that entered the top kCompareTop always is.
#include "report/baseline.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "base/json_reader.h"

namespace corvane::report {
namespace {

// Leading digits are what counts: "12" gives 12 and "2.5" gives 2. Text that does not start with a
// number, or one too large for 64 bits, leaves the 0 in place, so a malformed place falls below 1
// and ReadBaseline drops its entry.
std::int64_t toInt(std::string_view text) {
  std::int64_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

double toDouble(std::string_view text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// Place 0 stands for "not listed in that run" throughout. The first loop walks this run's list to
// find moves and entries; exits need the second loop over the old list, since a node that dropped
// out does not occur in `after`.
RankChanges compare(const std::vector<std::pair<std::string, std::int64_t>>& before,
                    const std::vector<std::pair<std::string, std::int64_t>>& after) {
  // The keys are views into the strings of `before` and `after`, so both lists must outlive the
  // maps. emplace keeps the first place if an id is listed twice.
  std::unordered_map<std::string_view, std::int64_t> was, is;
  for (const auto& [id, place] : before) was.emplace(id, place);
  for (const auto& [id, place] : after) is.emplace(id, place);
  RankChanges c;
  for (const auto& [id, place] : after) {
    auto it = was.find(id);
    const std::int64_t old = it == was.end() ? 0 : it->second;
    // Without the old > 0 test an unlisted node would count as having moved from place 0. From 9
    // to 4 is a move of 5 and is reported; from 8 to 5 is 3 and is not.
    if (old > 0 && old - place >= kNotableMove) c.rose.push_back(RankMove{id, old, place});
    if (old > 0 && place - old >= kNotableMove) c.fell.push_back(RankMove{id, old, place});
    // Entering is independent of the size of the move: 21 to 20 enters without being a notable
    // rise, while 26 to 2 is listed under both.
    if (place <= kCompareTop && (old == 0 || old > kCompareTop)) {
      c.entered.push_back(RankMove{id, old, place});
    }
  }
  for (const auto& [id, place] : before) {
    auto it = is.find(id);
    const std::int64_t now = it == is.end() ? 0 : it->second;
    if (place <= kCompareTop && (now == 0 || now > kCompareTop)) {
      c.left.push_back(RankMove{id, place, now});
    }
  }
  // Longest move first, then the better present place. Entries and exits are not sorted and keep
  // the order of the lists they came from.
  auto byGain = [](const RankMove& a, const RankMove& b) {
    const std::int64_t x = std::abs(a.before - a.after), y = std::abs(b.before - b.after);
    return x != y ? x > y : a.after < b.after;
  };
  std::stable_sort(c.rose.begin(), c.rose.end(), byGain);
  std::stable_sort(c.fell.begin(), c.fell.end(), byGain);
  return c;
}

}  // namespace

base::Result<Baseline> ReadBaseline(std::string_view json) {
  Baseline b;
  base::JsonReader reader(json);
  std::vector<std::string> path;  // the key (or "[]") each open container was opened under
  std::vector<bool> isArray;
  std::string key;
  std::pair<std::string, std::int64_t> entry;
  // Starts at 1 because path[0] is the root's empty name. Inside a consensus entry the path is "",
  // "places", "consensus", "[]", so here("node_id") gives "places/consensus/[]/node_id". Fields
  // are matched on this full path, which keeps a "place" nested deeper in an entry from being
  // taken for the entry's own.
  auto here = [&](std::string_view last) {
    std::string p;
    for (std::size_t i = 1; i < path.size(); ++i) p += path[i] + "/";
    return p + std::string(last);
  };
  for (;;) {
    const base::JsonEvent e = reader.Next();
    // Array elements have no key, and `key` still holds the last one read, so they are named "[]"
    // instead.
    const std::string name = !isArray.empty() && isArray.back() ? std::string("[]") : key;
    switch (e) {
      case base::JsonEvent::kError:
        return reader.error();
      case base::JsonEvent::kEnd:
        return b;
      case base::JsonEvent::kKey:
        key = reader.Text();
        continue;
      case base::JsonEvent::kBeginObject:
      case base::JsonEvent::kBeginArray:
        path.emplace_back(path.empty() ? std::string() : std::string(name));
        isArray.push_back(e == base::JsonEvent::kBeginArray);
        // Clears the previous entry's values, so that an entry lacking a field cannot inherit it.
        // Containers nested in an entry have a longer path and leave it alone.
        if (here("") == "places/consensus/[]/" || here("") == "places/pagerank/[]/") entry = {};
        continue;
      case base::JsonEvent::kEndObject:
      case base::JsonEvent::kEndArray: {
        // Must be taken before the pops below, while the path still includes the container being
        // closed.
        const std::string where = here("");
        // An entry without a node or a place (1 or more) says nothing to compare.
        const bool usable = !entry.first.empty() && entry.second >= 1;
        if (usable && where == "places/consensus/[]/") b.consensus.push_back(entry);
        if (usable && where == "places/pagerank/[]/") b.pagerank.push_back(entry);
        path.pop_back();
        isArray.pop_back();
        continue;
      }
      default:
        break;
    }
    if (e != base::JsonEvent::kNumber && e != base::JsonEvent::kString) continue;
    const std::string at = here(name);
    const std::string_view text = reader.Text();
    if (at == "manifest/report_format") b.format = toInt(text);
    if (at == "manifest/version" && e == base::JsonEvent::kString) b.version = text;
    if (at == "manifest/program" && e == base::JsonEvent::kString) b.program = text;
    if (at == "manifest/nodes") b.shape.nodes = toInt(text);
    if (at == "manifest/edges") b.shape.edges = toInt(text);
    if (at == "diagnostics/dangling/share") b.shape.danglingShare = toDouble(text);
    if (at == "diagnostics/cycles/largest") b.shape.largestCycle = toInt(text);
    for (const char* list : {"places/consensus/[]/", "places/pagerank/[]/"}) {
      if (at == std::string(list) + "node_id" && e == base::JsonEvent::kString) entry.first = text;
      if (at == std::string(list) + "place") entry.second = toInt(text);
    }
  }
}

std::vector<std::pair<NodeIndex, std::int64_t>> ListedPlaces(
    const std::vector<std::int64_t>& places, const graph::Graph& g) {
  std::vector<std::pair<NodeIndex, std::int64_t>> listed;
  for (std::size_t v = 0; v < places.size(); ++v) {
    // Tied nodes share a place, so more than kPlacesListed can pass: 99 nodes followed by three at
    // place 100 make 102. The sort by identifier then decides which of the tied ones the resize
    // keeps, independently of node numbering.
    if (places[v] <= static_cast<std::int64_t>(kPlacesListed)) {
      listed.emplace_back(static_cast<NodeIndex>(v), places[v]);
    }
  }
  std::sort(listed.begin(), listed.end(), [&g](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : g.NodeAt(a.first).ID < g.NodeAt(b.first).ID;
  });
  if (listed.size() > kPlacesListed) listed.resize(kPlacesListed);
  return listed;
}

Comparison CompareWithBaseline(const Baseline& baseline, const std::string& path,
                               const Report& report, const graph::Graph& g) {
  Comparison c;
  c.path = path;
  c.baselineVersion = baseline.version;
  // Checked before the format, because a foreign JSON document also has format 0 and would
  // otherwise be reported as an older report.
  if (baseline.program != "corvane-report") {
    c.problem = "it is not a corvane-report JSON document (-json output)";
    return c;
  }
  if (baseline.format == 0) {
    c.problem =
        "it was written by an older corvane-report, which lists no places to compare; write it "
        "again with this version (-json)";
    return c;
  }
  if (baseline.format > kReportFormat) {
    c.problem = "its report format " + std::to_string(baseline.format) +
                " is newer than this corvane-report's (" + std::to_string(kReportFormat) + ")";
    return c;
  }
  // A set, so a node listed in both rankings counts once in `common`. A baseline with two empty
  // lists also ends in the problem below.
  std::unordered_set<std::string_view> known;
  for (const auto& list : {&baseline.consensus, &baseline.pagerank}) {
    for (const auto& [id, place] : *list) {
      if (g.FindNode(id)) known.insert(id);
    }
  }
  c.common = static_cast<std::int64_t>(known.size());
  if (known.empty()) {
    c.problem =
        "none of its listed nodes is a node of this graph: it comes from another code base or "
        "from identifiers another extractor wrote";
    return c;
  }
  c.before = baseline.shape;
  c.after = GraphShape{.nodes = report.manifest.nodes,
                       .edges = report.manifest.edges,
                       .danglingShare = report.diagnostics.dangling.share,
                       .largestCycle = report.diagnostics.cycles.largest};
  // The baseline knows nodes by identifier, so this run's node indices are turned into identifiers
  // before comparing.
  auto named = [&g](const std::vector<std::pair<NodeIndex, std::int64_t>>& list) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& [v, place] : list) out.emplace_back(g.NodeAt(v).ID, place);
    return out;
  };
  c.consensus = compare(baseline.consensus, named(ListedPlaces(report.consensusRanks, g)));
  for (const ScorerRanking& r : report.rankings) {
    if (r.name == "pagerank" && r.ran) {
      c.pagerank = compare(baseline.pagerank, named(ListedPlaces(r.ranks, g)));
    }
  }
  // A `before` of 0 means the baseline did not list the node; one that entered from place 26 is
  // left out here.
  for (const RankMove& m : c.consensus.entered) {
    if (m.before == 0) c.newNodes.push_back(m.id);
  }
  // Limited to the old top: a vanished node at place 15 is reported, one at place 31 is not.
  for (const auto& [id, place] : baseline.consensus) {
    if (place <= kCompareTop && !g.FindNode(id)) c.removedNodes.push_back(id);
  }
  return c;
}

}  // namespace corvane::report
