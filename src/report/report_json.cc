// The JSON form of the report, written with the shared JSON writer (HTML-safe escapes, shortest
// round-trip numbers). Optional facts are left out when absent; an undefined Kendall tau is
// null.
#include "report/report_json.h"

#include "base/json_writer.h"
#include "report/baseline.h"

namespace corvane::report {
namespace {

using base::JSONWriter;

// Streams one Report into a JSONWriter in a single pass. encode() opens the root object and calls
// the section methods in turn; most of them write one key and its value into whatever object is
// open, so the call order is the key order and every Begin needs its End on each path. The shared
// state is the writer: sections neither return nor check errors, and encode() asks for its status
// once at the end. The graph serves to turn node indices into identifiers. Nothing is ranked here,
// apart from a few shares and casts the values go out as the report holds them. An Encoder is
// meant for one encode() call.
class Encoder {
 public:
  Encoder(const Report& r, const graph::Graph& g) : r_(r), g_(g) {}

  base::Result<std::string> encode() {
    w_.BeginObject();
    manifest();
    critical();
    comparison();
    hotspots();
    places();
    rankings();
    where();
    diagnostics();
    attribution();
    w_.EndObject();
    // The section methods write on after a failure, so this is the one place where a bad number in
    // any of them surfaces. It has to come before Take(), or a failed document would be returned
    // as text.
    if (w_.Status()) return w_.Status();
    std::string text = w_.Take();
    text.push_back('\n');
    return text;
  }

 private:
  // Writes the identifier instead of the index, because an index has meaning only within the
  // loaded graph. The index must belong to g_, so the report and the graph have to come from the
  // same run.
  void id(std::string_view key, NodeIndex v) {
    w_.Key(key);
    w_.String(g_.NodeAt(v).ID);
  }
  // Tests presence, not value: a stored 0 is written as a number, while an empty optional leaves
  // out the key as well. The key must therefore not be written by the caller beforehand.
  void optFloat(std::string_view key, const std::optional<double>& v) {
    if (!v) return;
    w_.Key(key);
    w_.Float(*v);
  }
  // An empty list still gives the key with an empty array, so readers need no test for a missing
  // key.
  void strings(std::string_view key, const std::vector<std::string>& list) {
    w_.Key(key);
    w_.BeginArray();
    for (const std::string& s : list) w_.String(s);
    w_.EndArray();
  }

  void manifest() {
    const Manifest& m = r_.manifest;
    w_.Key("manifest");
    w_.BeginObject();
    w_.Key("program");
    w_.String("corvane-report");
    w_.Key("version");
    w_.String(m.version);
    w_.Key("report_format");
    w_.Int(kReportFormat);
    w_.Key("inputs");
    w_.BeginArray();
    for (const InputFileInfo& f : m.inputs) {
      w_.BeginObject();
      w_.Key("role");
      w_.String(f.role);
      w_.Key("path");
      w_.String(f.path);
      w_.Key("bytes");
      w_.Int(f.bytes);
      w_.Key("sha256");
      w_.String(f.sha256);
      w_.EndObject();
    }
    w_.EndArray();
    w_.Key("nodes");
    w_.Int(m.nodes);
    w_.Key("edges");
    w_.Int(m.edges);
    w_.Key("edges_by_type");
    w_.BeginObject();
    // The member names in this object are edge types taken from the data, not a fixed set, so a
    // reader has to iterate over them.
    for (const auto& [type, count] : m.edgesByType) {
      w_.Key(type);
      w_.Int(count);
    }
    w_.EndObject();
    w_.Key("edges_skipped");
    w_.Int(m.edgesSkipped);
    w_.Key("skipped_examples");
    w_.BeginArray();
    // These are examples only. The number to rely on is edges_skipped, not the length of this
    // array.
    for (const SkippedEdge& e : m.skippedExamples) {
      w_.BeginObject();
      w_.Key("source_id");
      w_.String(e.sourceId);
      w_.Key("target_id");
      w_.String(e.targetId);
      w_.Key("missing");
      w_.String(e.missing);
      w_.EndObject();
    }
    w_.EndArray();
    w_.Key("git_loaded");
    w_.Bool(m.gitLoaded);
    const EffectiveOptions& o = m.options;
    w_.Key("options");
    w_.BeginObject();
    w_.Key("top");
    w_.Int(o.top);
    w_.Key("repeats");
    w_.Int(o.repeats);
    w_.Key("seed");
    // The command line takes a signed seed and run() stores it unsigned; the cast back restores
    // what was typed. For example -1 is held as 18446744073709551615 and is written as -1 again.
    w_.Int(static_cast<std::int64_t>(o.seed));
    w_.Key("damping_factor");
    w_.Float(o.dampingFactor);
    w_.Key("max_iterations");
    w_.Int(o.maxIterations);
    w_.Key("tolerance");
    w_.Float(o.tolerance);
    w_.Key("git_weight");
    w_.Float(o.gitWeight);
    // run() sets this only when change-frequency data was loaded and git.enabled is on, so
    // git_loaded can be true while this is false.
    w_.Key("use_git_frequency");
    w_.Bool(o.useGitFrequency);
    w_.Key("link");
    w_.String(o.link);
    w_.Key("where_scorer");
    w_.String(o.whereScorer);
    w_.EndObject();
    w_.Key("seeds");
    w_.BeginArray();
    // Same signed form as the seed option, so the two can be compared. A seed of 2^63 or more
    // comes out negative.
    for (std::uint64_t s : m.seeds) w_.Int(static_cast<std::int64_t>(s));
    w_.EndArray();
    // run() takes this time just before encoding, so it covers loading and scoring but not the
    // encoding or the writing of the output files.
    w_.Key("time_ms");
    w_.Int(m.timeMs);
    w_.EndObject();
  }

  void rankings() {
    w_.Key("rankings");
    w_.BeginObject();
    w_.Key("scorers");
    w_.BeginArray();
    for (const ScorerRanking& s : r_.rankings) {
      w_.BeginObject();
      w_.Key("name");
      w_.String(s.name);
      w_.Key("algorithm");
      w_.String(s.algorithm);
      w_.Key("ran");
      w_.Bool(s.ran);
      // The two branches share no keys: a scorer that did not run has a reason and no top list at
      // all, so readers must look at ran first.
      if (!s.ran) {
        w_.Key("reason");
        w_.String(s.reason);
      } else {
        // A negative count marks a scorer without an iteration count and drops the key; 0 is a
        // real count and is written.
        if (s.iterations >= 0) {
          w_.Key("iterations");
          w_.Int(s.iterations);
        }
        w_.Key("tie_at_cutoff");
        w_.Bool(s.tieAtCutoff);
        w_.Key("tied_beyond");
        w_.Int(s.tiedBeyond);
        w_.Key("top");
        w_.BeginArray();
        for (const RankedNode& t : s.top) {
          w_.BeginObject();
          id("node_id", t.node);
          w_.Key("score");
          w_.Float(t.score);
          w_.Key("rank");
          w_.Int(t.rank);
          w_.EndObject();
        }
        w_.EndArray();
      }
      w_.EndObject();
    }
    w_.EndArray();
    w_.Key("listed");
    w_.BeginArray();
    for (const ListedNode& l : r_.listed) {
      w_.BeginObject();
      id("node_id", l.node);
      w_.Key("in_top_k");
      w_.Int(l.inTopK);
      w_.Key("best_rank");
      w_.Int(l.bestRank);
      w_.Key("worst_rank");
      w_.Int(l.worstRank);
      w_.EndObject();
    }
    w_.EndArray();
    w_.Key("agreement");
    w_.BeginArray();
    for (const PairAgreement& a : r_.agreement) {
      w_.BeginObject();
      w_.Key("a");
      w_.String(a.a);
      w_.Key("b");
      w_.String(a.b);
      w_.Key("kendall_tau_b");
      // The key is written either way, so that an undefined tau cannot be mistaken for 0, which is
      // a valid result meaning no association.
      if (a.kendallTauB) {
        w_.Float(*a.kendallTauB);
      } else {
        w_.Null();
      }
      w_.Key("top_k_overlap");
      w_.Int(a.topKOverlap);
      w_.Key("k");
      w_.Int(a.k);
      w_.EndObject();
    }
    w_.EndArray();
    w_.EndObject();
  }

  // Directories and files keep the order they have in the report; a change of order belongs where
  // the aggregates are built.
  void where() {
    const Where& wh = r_.where;
    w_.Key("where");
    w_.BeginObject();
    w_.Key("scorer");
    w_.String(wh.scorer);
    w_.Key("directories");
    w_.BeginArray();
    for (const DirectoryAggregate& d : wh.directories) {
      w_.BeginObject();
      w_.Key("path");
      w_.String(d.path);
      w_.Key("sum");
      w_.Float(d.sum);
      w_.Key("max");
      w_.Float(d.max);
      w_.Key("nodes");
      w_.Int(d.nodes);
      w_.Key("files");
      w_.Int(d.files);
      optFloat("change_frequency", d.changeFrequency);
      w_.EndObject();
    }
    w_.EndArray();
    w_.Key("files");
    w_.BeginArray();
    for (const FileAggregate& f : wh.files) {
      w_.BeginObject();
      w_.Key("path");
      w_.String(f.path);
      w_.Key("sum");
      w_.Float(f.sum);
      w_.Key("max");
      w_.Float(f.max);
      w_.Key("nodes");
      w_.Int(f.nodes);
      optFloat("change_frequency", f.changeFrequency);
      w_.EndObject();
    }
    w_.EndArray();
    // Only the counts of the treemap go out here, not the tiles themselves.
    w_.Key("treemap");
    w_.BeginObject();
    w_.Key("tiles_drawn");
    w_.Int(wh.tilesDrawn);
    w_.Key("files_folded");
    w_.Int(wh.filesFolded);
    w_.Key("directories_folded");
    w_.Int(wh.directoriesFolded);
    w_.EndObject();
    w_.EndObject();
  }

  void diagnostics() {
    const Diagnostics& d = r_.diagnostics;
    w_.Key("diagnostics");
    w_.BeginObject();
    // Each verdict becomes a member named by its own key, so two verdicts with the same key would
    // give the object a duplicate member.
    for (const Diagnostic& v : d.verdicts) {
      w_.Key(v.key);
      w_.BeginObject();
      w_.Key("verdict");
      w_.String(VerdictName(v.verdict));
      w_.Key("finding");
      w_.String(v.finding);
      if (!v.fix.empty()) {
        w_.Key("fix");
        w_.String(v.fix);
      }
      // Adds the facts for this key to the verdict's object, which is still open. It must stay
      // before EndObject, and the names it writes must not collide with verdict, finding or fix.
      details(v.key);
      w_.EndObject();
    }
    w_.EndObject();
  }

  void critical() {
    w_.Key("critical");
    w_.BeginObject();
    w_.Key("aggregation");
    // Fixed text that describes a calculation done elsewhere. Nothing ties the two together, so a
    // change to the ranking rule needs a change here too.
    w_.String(
        "median rank over the scorers that ran; ties in unblended PageRank order (the first "
        "scorer's when PageRank did not run), equal scores by id");
    w_.Key("nodes");
    w_.BeginArray();
    for (const CriticalNode& c : r_.critical) {
      w_.BeginObject();
      id("node_id", c.node);
      w_.Key("rank");
      w_.Int(c.rank);
      w_.Key("median_rank");
      // A float because the median of an even number of ranks can fall between two of them: ranks
      // 4 and 5 give 4.5.
      w_.Float(c.medianRank);
      w_.Key("in_top_k");
      w_.Int(c.inTopK);
      w_.Key("best_rank");
      w_.Int(c.bestRank);
      w_.Key("call_sites");
      w_.Int(c.callSites);
      w_.Key("caller_files");
      w_.Int(c.callerFiles);
      // Without a PageRank breakdown the key is missing; with one that has no callers it is an
      // empty array. Readers can tell the two cases apart.
      if (c.pagerank) {
        w_.Key("pagerank_top_callers");
        w_.BeginArray();
        for (const Contribution& k : c.pagerank->top) {
          w_.BeginObject();
          id("node_id", k.caller);
          w_.Key("share");
          w_.Float(k.share);
          w_.EndObject();
        }
        w_.EndArray();
      }
      w_.EndObject();
    }
    w_.EndArray();
    w_.EndObject();
  }

  void places() {
    w_.Key("places");
    w_.BeginObject();
    w_.Key("listed");
    w_.Int(static_cast<std::int64_t>(kPlacesListed));
    // ListedPlaces picks the nodes and pairs each with its place; the lambda only writes them, so
    // both lists below have the same form.
    auto list = [this](const char* key, const std::vector<std::int64_t>& places) {
      w_.Key(key);
      w_.BeginArray();
      for (const auto& [v, place] : ListedPlaces(places, g_)) {
        w_.BeginObject();
        id("node_id", v);
        w_.Key("place");
        w_.Int(place);
        w_.EndObject();
      }
      w_.EndArray();
    };
    list("consensus", r_.consensusRanks);
    // The consensus list is written in any case, but this one needs a scorer named exactly
    // "pagerank" that ran. Otherwise the key is absent, not empty.
    for (const ScorerRanking& s : r_.rankings) {
      if (s.name == "pagerank" && s.ran) list("pagerank", s.ranks);
    }
    w_.EndObject();
  }

  void shape(const char* key, const GraphShape& s) {
    w_.Key(key);
    w_.BeginObject();
    w_.Key("nodes");
    w_.Int(s.nodes);
    w_.Key("edges");
    w_.Int(s.edges);
    w_.Key("dangling_share");
    w_.Float(s.danglingShare);
    w_.Key("largest_cycle");
    w_.Int(s.largestCycle);
    w_.EndObject();
  }

  // Places count from 1, so 0 or less stands for no place on that side and becomes null. A move
  // with before 0 and after 7 is written as null and 7.
  void moves(const char* key, const std::vector<RankMove>& list) {
    w_.Key(key);
    w_.BeginArray();
    for (const RankMove& m : list) {
      w_.BeginObject();
      w_.Key("node_id");
      // The move carries its identifier as text, and id() is not used, because a node known from
      // the baseline need not exist in the current graph.
      w_.String(m.id);
      w_.Key("before");
      if (m.before > 0) {
        w_.Int(m.before);
      } else {
        w_.Null();
      }
      w_.Key("after");
      if (m.after > 0) {
        w_.Int(m.after);
      } else {
        w_.Null();
      }
      w_.EndObject();
    }
    w_.EndArray();
  }

  // Has three outcomes: no baseline gives no key at all, a baseline that could not be compared
  // gives compared false with the problem, and otherwise the full comparison follows.
  void comparison() {
    if (!r_.comparison) return;
    const Comparison& c = *r_.comparison;
    w_.Key("comparison");
    w_.BeginObject();
    w_.Key("baseline");
    w_.String(c.path);
    w_.Key("compared");
    w_.Bool(c.problem.empty());
    if (!c.problem.empty()) {
      w_.Key("problem");
      w_.String(c.problem);
      // The early return has to close the object itself, or the sections after it would be nested
      // inside comparison.
      w_.EndObject();
      return;
    }
    w_.Key("baseline_version");
    w_.String(c.baselineVersion);
    w_.Key("top");
    w_.Int(kCompareTop);
    w_.Key("notable_move");
    w_.Int(kNotableMove);
    shape("before", c.before);
    shape("after", c.after);
    // The first entry spells out the pair type so that the second can be a plain braced pair. The
    // pointers refer into c, which outlives the loop, and avoid copying the lists of moves.
    for (const auto& [key, changes] :
         {std::pair<const char*, const RankChanges*>{"consensus", &c.consensus},
          {"pagerank", &c.pagerank}}) {
      w_.Key(key);
      w_.BeginObject();
      moves("rose", changes->rose);
      moves("fell", changes->fell);
      moves("entered_top", changes->entered);
      moves("left_top", changes->left);
      w_.EndObject();
    }
    strings("new_in_top", c.newNodes);
    strings("removed_from_graph", c.removedNodes);
    w_.EndObject();
  }

  void hotspots() {
    const HotspotFacts& h = r_.hotspots;
    // Leaves out the whole section, so a missing key means hotspots could not be computed, while
    // an empty top list means none were found.
    if (!h.available) return;
    w_.Key("hotspots");
    w_.BeginObject();
    w_.Key("formula");
    // Fixed text that must be kept in step with the code that computes the scores. As it reads,
    // rank 51 of 200 nodes gives 1 - 50/200 = 0.75, and a change frequency of 0.4 then gives a
    // score of 0.3.
    w_.String("(1 - (pagerank_rank - 1) / n) * change_frequency, unblended PageRank");
    w_.Key("nodes_with_frequency");
    w_.Int(h.withFrequency);
    w_.Key("top");
    w_.BeginArray();
    for (const Hotspot& t : h.top) {
      w_.BeginObject();
      id("node_id", t.node);
      w_.Key("rank_percentile");
      w_.Float(t.percentile);
      w_.Key("change_frequency");
      w_.Float(t.frequency);
      w_.Key("score");
      w_.Float(t.score);
      w_.EndObject();
    }
    w_.EndArray();
    w_.EndObject();
  }

  // Writes members into the object diagnostics() has open and neither opens nor closes it. The key
  // selects the branch by exact text; an unknown key adds nothing and raises no error, so renaming
  // a verdict key elsewhere silently drops its details.
  void details(const std::string& key) {
    const Diagnostics& d = r_.diagnostics;
    if (key == "blending") {
      w_.Key("git_weight");
      w_.Float(d.blending.weight);
      w_.Key("structural_spread");
      w_.Float(d.blending.structuralSpread);
      w_.Key("frequency_spread");
      w_.Float(d.blending.frequencySpread);
      w_.Key("kendall_tau_b");
      if (d.blending.kendallTauB) {
        w_.Float(*d.blending.kendallTauB);
      } else {
        w_.Null();
      }
      optFloat("balanced_git_weight", d.blending.balancedWeight);
      w_.Key("frequency_decides");
      w_.Bool(d.blending.frequencyDecides);
    } else if (key == "dangling") {
      w_.Key("nodes");
      w_.Int(d.dangling.count);
      w_.Key("share");
      w_.Float(d.dangling.share);
      optFloat("pagerank_mass_lost", d.dangling.leakedMass);
      w_.Key("iterations");
      w_.Int(d.dangling.iterations);
      w_.Key("iteration_cap");
      w_.Int(d.dangling.iterationCap);
    } else if (key == "cycles") {
      w_.Key("components");
      w_.Int(d.cycles.components);
      w_.Key("largest");
      w_.Int(d.cycles.largest);
      w_.Key("cyclic_components");
      w_.Int(d.cycles.cyclicComponents);
      w_.Key("acyclic");
      w_.Bool(d.cycles.acyclic);
    } else if (key == "betweenness_sampling") {
      const SamplingFacts& s = d.sampling;
      w_.Key("ran");
      w_.Bool(s.ran);
      w_.Key("exact");
      w_.Bool(s.exact);
      w_.Key("seeds");
      w_.BeginArray();
      for (std::uint64_t seed : s.seeds) w_.Int(static_cast<std::int64_t>(seed));
      w_.EndArray();
      // Overlap and stability across samples have meaning only when sampling took place. After an
      // exact run, or none, these keys are absent, not zero.
      if (s.ran && !s.exact) {
        w_.Key("mean_top_k_overlap");
        w_.Float(s.meanOverlap);
        w_.Key("in_every_sample");
        w_.Int(s.inEverySample);
        w_.Key("nodes");
        w_.BeginArray();
        for (const SampleNode& n : s.nodes) {
          w_.BeginObject();
          id("node_id", n.node);
          w_.Key("kept_share");
          // Both operands are cast because integer division would turn 4 of 5 into 0 instead of
          // 0.8. The seed list must not be empty here; run() rejects a -repeats below 1.
          w_.Float(static_cast<double>(n.keptIn) / static_cast<double>(s.seeds.size()));
          w_.Key("best_rank");
          w_.Int(n.bestRank);
          w_.Key("worst_rank");
          w_.Int(n.worstRank);
          w_.EndObject();
        }
        w_.EndArray();
      }
    } else if (key == "change_frequency_join") {
      const JoinFacts& j = d.join;
      w_.Key("given");
      w_.Bool(j.given);
      w_.Key("loaded");
      w_.Bool(j.loaded);
      // Returning here is sound because the enclosing object is closed by diagnostics(). given and
      // loaded are already written, which separates no file from one that was named but not
      // loaded.
      if (!j.loaded) return;
      w_.Key("nodes_matched");
      w_.Int(j.nodesMatched);
      w_.Key("nodes_unmatched");
      w_.Int(j.nodesUnmatched);
      w_.Key("nodes_without_path");
      w_.Int(j.nodesWithoutPath);
      w_.Key("entries");
      w_.Int(j.entries);
      w_.Key("entries_unused");
      w_.Int(j.entriesUnused);
      strings("unmatched_examples", j.unmatchedExamples);
      strings("unused_examples", j.unusedExamples);
      w_.Key("causes");
      w_.BeginArray();
      for (const JoinCause& c : j.causes) {
        w_.BeginObject();
        w_.Key("cause");
        w_.String(c.cause);
        w_.Key("detail");
        w_.String(c.detail);
        w_.Key("paths");
        w_.Int(c.paths);
        w_.Key("examples");
        w_.BeginArray();
        for (const JoinExample& e : c.examples) {
          w_.BeginObject();
          w_.Key("node_path");
          w_.String(e.nodePath);
          w_.Key("git_path");
          w_.String(e.gitPath);
          w_.EndObject();
        }
        w_.EndArray();
        w_.EndObject();
      }
      w_.EndArray();
    } else if (key == "hubs") {
      w_.Key("threshold");
      w_.Float(d.hubs.threshold);
      w_.Key("mean_in_degree");
      w_.Float(d.hubs.meanInDegree);
      w_.Key("count");
      w_.Int(d.hubs.count);
      w_.Key("nodes");
      w_.BeginArray();
      for (const HubNode& h : d.hubs.hubs) {
        w_.BeginObject();
        id("node_id", h.node);
        w_.Key("in_degree");
        w_.Int(h.inDegree);
        w_.EndObject();
      }
      w_.EndArray();
    }
  }

  void attribution() {
    w_.Key("attribution");
    w_.BeginArray();
    for (const Attribution& a : r_.attribution) {
      w_.BeginObject();
      id("node_id", a.node);
      w_.Key("rank");
      w_.Int(a.rank);
      w_.Key("pagerank");
      w_.Float(a.score);
      w_.Key("teleport");
      w_.Float(a.teleport);
      w_.Key("callers");
      w_.Int(a.callers);
      w_.Key("top_callers");
      w_.BeginArray();
      for (const Contribution& c : a.top) {
        w_.BeginObject();
        id("node_id", c.caller);
        w_.Key("edges");
        w_.Int(c.edges);
        w_.Key("contribution");
        w_.Float(c.amount);
        w_.Key("share");
        w_.Float(c.share);
        w_.EndObject();
      }
      w_.EndArray();
      w_.Key("other_callers_share");
      w_.Float(a.otherShare);
      // The optional blended score decides for all three values. structural and changePart are
      // plain numbers with no mark of absence, so they are read only when blended is set.
      if (a.blended) {
        w_.Key("blended");
        w_.BeginObject();
        w_.Key("score");
        w_.Float(*a.blended);
        w_.Key("structural");
        w_.Float(a.structural);
        w_.Key("change_frequency");
        w_.Float(a.changePart);
        w_.EndObject();
      }
      w_.EndObject();
    }
    w_.EndArray();
  }

  // Both references are borrowed, so the report and the graph must outlive the Encoder.
  const Report& r_;
  const graph::Graph& g_;
  JSONWriter w_;
};

}  // namespace

// Each call makes a new Encoder and so a new writer, and no state carries over. run() passes the
// one result both to the page and to the -json file, so the two cannot differ, and on an error it
// stops before writing either.
base::Result<std::string> EncodeReportJSON(const Report& report, const graph::Graph& g) {
  return Encoder(report, g).encode();
}

}  // namespace corvane::report
