// The report's computation. Scorers run in a fixed order (degree, PageRank, composite,
// betweenness, eigenvector); a scorer whose input check fails is kept as "not run" with the
// check's message. Betweenness runs R times with the seeds S, S+1, ..., S+R-1 (once when every
// node is a source, which is exact); the ranking shown is the first sample's. PageRank runs once
// more without change-frequency blending when blending is on, because its attribution and its
// lost mass are statements about the walk alone.
#include "report/build_report.h"

#include <algorithm>
#include <unordered_map>

#include "algorithms/betweenness.h"
#include "algorithms/factory.h"
#include "algorithms/git_blend.h"
#include "algorithms/pagerank.h"
#include "report/attribution.h"
#include "report/components.h"
#include "report/consensus.h"
#include "report/diagnostics.h"
#include "report/path_join.h"
#include "report/ranking.h"
#include "report/where.h"

namespace corvane::report {
namespace {

// `type` is the key given to the factory and becomes the ranking's name, which the code below
// compares with literals such as "pagerank"; renaming one means changing both.
struct ScorerName {
  const char* type;
  const char* algorithm;
};

// The order matters beyond running: it sets the order of `listed` and of the agreement pairs, and
// which scorer stands in when PageRank did not run.
constexpr ScorerName kScorers[] = {
    {"degree", "degree_centrality"},
    {"pagerank", "pagerank"},
    {"composite", "composite"},
    {"betweenness", "betweenness_centrality"},
    {"eigenvector", "eigenvector_centrality"},
};

// Needs r.scores filled in. Each step feeds the next: the order gives the ranks, and both give the
// top k with its tie information.
void rank(ScorerRanking& r, const graph::Graph& g, std::int64_t k) {
  r.order = RankOrder(r.scores, g);
  r.ranks = CompetitionRanks(r.scores, r.order);
  TopK top = TakeTopK(r.scores, r.order, r.ranks, k);
  r.top = std::move(top.nodes);
  r.tieAtCutoff = top.tieAtCutoff;
  r.tiedBeyond = top.tiedBeyond;
}

}  // namespace

// The graph must not be null, while `git` may be. Scorers run first and one that fails leaves a
// reason rather than stopping the report; every later stage reads their results from
// report.rankings and skips those that did not run.
Report BuildReport(const ReportInputs& in) {
  Report report;
  const graph::Graph& g = *in.graph;
  const algorithms::AlgorithmOptions& opts = in.scorerOptions;
  const std::int64_t k = in.options.top;
  const std::int64_t n = g.GetNodeCount();
  report.manifest.options = in.options;
  report.manifest.nodes = n;
  report.manifest.edges = g.GetEdgeCount();
  {
    // Indexed by edge type and grown on demand, so each type's name is looked up once. Sorting the
    // names afterwards makes the manifest independent of edge order.
    std::vector<bool> seen;
    std::vector<std::string> types;
    for (const graph::Edge& e : g.Edges()) {
      if (e.Type >= seen.size()) seen.resize(e.Type + 1, false);
      if (!seen[e.Type]) {
        seen[e.Type] = true;
        types.push_back(g.EdgeTypeName(e.Type));
      }
    }
    std::sort(types.begin(), types.end());
    for (const std::string& t : types) {
      report.manifest.edgesByType.emplace_back(t, g.GetEdgeCountByType(t));
    }
  }

  algorithms::AlgorithmFactory factory;
  // PageRank without blending, which the diagnostics, attribution, hotspots and tie-breaking use.
  // If that run fails, PageRank is still ranked, but the flag stays false and the stages that need
  // these scores are skipped.
  algorithms::Scores pagerankPlain;
  bool pagerankPlainReady = false;
  std::int64_t pagerankIterations = 0;
  std::vector<algorithms::Scores> samples;
  std::vector<std::uint64_t> seeds;
  bool exact = n <= algorithms::kBetweennessSampleSize;

  for (const ScorerName& s : kScorers) {
    ScorerRanking r;
    r.name = s.type;
    r.algorithm = s.algorithm;
    base::Result<std::unique_ptr<algorithms::Algorithm>> scorer = factory.CreateAlgorithm(s.type);
    if (!scorer.ok()) {
      r.reason = scorer.error().Text();
      report.rankings.push_back(std::move(r));
      continue;
    }
    if (base::Error err = (*scorer)->ValidateInput(&g)) {
      r.reason = err.Text();
      report.rankings.push_back(std::move(r));
      continue;
    }
    base::Result<algorithms::Scores> scores = algorithms::Scores{};
    if (r.name == "pagerank") {
      base::Result<algorithms::ScoreRun> run = algorithms::CalculatePageRankRun(&g, &opts);
      if (run.ok()) {
        r.iterations = run->Iterations;
        pagerankIterations = run->Iterations;
        scores = std::move(run->Values);
        algorithms::AlgorithmOptions plain = opts;
        plain.UseGitFrequency = false;
        base::Result<algorithms::ScoreRun> unblended =
            opts.UseGitFrequency ? algorithms::CalculatePageRankRun(&g, &plain) : run;
        if (unblended.ok()) {
          // With blending off, run->Values was already moved into `scores`, and `unblended` is a
          // copy of what remained, so the values have to come from *scores.
          pagerankPlain = opts.UseGitFrequency ? std::move(unblended->Values) : *scores;
          pagerankPlainReady = true;
        }
      } else {
        scores = run.error();
      }
    } else if (r.name == "betweenness") {
      // At least one run even if the option is 0 or negative. With seed 7 and 3 repeats the seeds
      // are 7, 8 and 9; an exact run records no seed, as its result does not depend on one.
      const std::int64_t repeats = exact ? 1 : std::max<std::int64_t>(1, in.options.repeats);
      for (std::int64_t i = 0; i < repeats; ++i) {
        const std::uint64_t seed = in.options.seed + static_cast<std::uint64_t>(i);
        base::Result<algorithms::Scores> sample =
            algorithms::CalculateBetweennessSeeded(&g, &opts, seed);
        // One failed sample marks the whole scorer as not run, even if earlier ones succeeded.
        if (!sample.ok()) {
          scores = sample.error();
          break;
        }
        if (!exact) seeds.push_back(seed);
        samples.push_back(std::move(sample).value());
      }
      // Copied, not moved, because SummariseSamples later needs the first sample too.
      if (scores.ok() && !samples.empty()) scores = samples.front();
    } else {
      scores = (*scorer)->Calculate(&g, &opts);
    }
    if (!scores.ok()) {
      r.reason = scores.error().Text();
      report.rankings.push_back(std::move(r));
      continue;
    }
    r.ran = true;
    r.scores = std::move(scores).value();
    rank(r, g, k);
    report.rankings.push_back(std::move(r));
  }
  report.manifest.seeds = seeds;

  // Nodes listed in some top K, in order of first listing.
  std::unordered_map<NodeIndex, std::size_t> listedAt;
  for (const ScorerRanking& r : report.rankings) {
    for (const RankedNode& t : r.top) {
      // The size is read before the push, so the stored number is the position the new node is
      // about to take. For a node already present try_emplace changes nothing, and just its count
      // goes up.
      if (listedAt.try_emplace(t.node, report.listed.size()).second) {
        report.listed.push_back(ListedNode{.node = t.node});
      }
      ++report.listed[listedAt[t.node]].inTopK;
    }
  }
  // Best and worst come from the full rank vectors, so they also cover scorers whose top K does
  // not include the node. A node at ranks 2, 9 and 40 gets 2 and 40.
  for (ListedNode& l : report.listed) {
    bool first = true;
    for (const ScorerRanking& r : report.rankings) {
      if (!r.ran) continue;
      const std::int64_t rk = r.ranks[l.node];
      l.bestRank = first ? rk : std::min(l.bestRank, rk);
      l.worstRank = first ? rk : std::max(l.worstRank, rk);
      first = false;
    }
  }
  // b starts after a, so each pair is compared once: five scorers that ran give 10 pairs. Tau uses
  // all scores, the overlap just the top lists, with k the length of the shorter one.
  for (std::size_t a = 0; a < report.rankings.size(); ++a) {
    for (std::size_t b = a + 1; b < report.rankings.size(); ++b) {
      const ScorerRanking& x = report.rankings[a];
      const ScorerRanking& y = report.rankings[b];
      if (!x.ran || !y.ran) continue;
      report.agreement.push_back(PairAgreement{
          .a = x.name,
          .b = y.name,
          .kendallTauB = KendallTauB(x.scores, y.scores),
          .topKOverlap = TopKOverlap(x.top, y.top),
          .k = static_cast<std::int64_t>(std::min(x.top.size(), y.top.size())),
      });
    }
  }

  // Where: PageRank's scores when it ran, else the first scorer that ran.
  const ScorerRanking* chosen = nullptr;
  // Pointers into report.rankings are kept from here on, so nothing may be added to that vector
  // any more.
  for (const ScorerRanking& r : report.rankings) {
    if (r.ran && r.name == "pagerank") chosen = &r;
  }
  for (const ScorerRanking& r : report.rankings) {
    if (chosen == nullptr && r.ran) chosen = &r;
  }
  if (chosen != nullptr) {
    // Replaces the option copied from the input, so that the manifest names the scorer really
    // used.
    report.manifest.options.whereScorer = chosen->name;
    report.where = BuildWhere(chosen->scores, chosen->name, g, in.git);
  }

  Diagnostics& d = report.diagnostics;
  // A null pointer tells the check that there are no unblended scores.
  d.dangling = CheckDangling(g, pagerankPlainReady ? &pagerankPlain : nullptr, pagerankIterations,
                             opts.MaxIterations);
  d.cycles = FindCycles(g);
  d.sampling = SummariseSamples(samples, seeds, g, k, exact);
  d.join = JoinPaths(g, in.git, in.gitGiven);
  d.hubs = FindHubs(g);
  // The eigenvector scorer falls back to degree when its vector vanishes: then its scores are
  // exactly the degree scorer's.
  const algorithms::Scores* degreeScores = nullptr;
  const algorithms::Scores* eigenvectorScores = nullptr;
  for (const ScorerRanking& r : report.rankings) {
    if (r.ran && r.name == "degree") degreeScores = &r.scores;
    if (r.ran && r.name == "eigenvector") eigenvectorScores = &r.scores;
  }
  const bool eigenvectorIsDegree = degreeScores != nullptr && eigenvectorScores != nullptr &&
                                   *degreeScores == *eigenvectorScores;
  const ScorerRanking* pagerank = nullptr;
  // Stricter than having run: this stays null unless the unblended scores exist too, so a non-null
  // `pagerank` guarantees that pagerankPlain can be used.
  for (const ScorerRanking& r : report.rankings) {
    if (r.name == "pagerank" && r.ran && pagerankPlainReady) pagerank = &r;
  }
  // Each node's change frequency, for the blending check and the hotspots (both need PageRank).
  std::vector<double> frequencies;
  if (in.git != nullptr && pagerank != nullptr) {
    frequencies = algorithms::NodeFileFrequencies(g, *in.git);
  }
  if (pagerank != nullptr && algorithms::BlendsGitFrequency(opts)) {
    d.blending = CheckBlending(pagerank->scores, pagerankPlain, frequencies, opts.GitWeight);
  }
  d.verdicts = Judge(d, pagerankPlainReady, eigenvectorIsDegree, n);

  // Unblended PageRank's order breaks the consensus's ties (the first scorer's order when
  // PageRank did not run) and its ranks place the hotspots.
  std::vector<std::int64_t> plainRanks;
  std::vector<NodeIndex> tieOrder;
  if (pagerank != nullptr) {
    report.attribution = AttributePageRank(g, pagerankPlain, pagerank->top, opts);
    // With blending on, the stored order and ranks reflect the blended scores, so they are
    // computed anew from the plain ones. Otherwise the scorer's own are already unblended and are
    // reused.
    if (opts.UseGitFrequency) {
      tieOrder = RankOrder(pagerankPlain, g);
      plainRanks = CompetitionRanks(pagerankPlain, tieOrder);
    } else {
      tieOrder = pagerank->order;
      plainRanks = pagerank->ranks;
    }
  } else {
    for (const ScorerRanking& r : report.rankings) {
      if (r.ran && tieOrder.empty()) tieOrder = r.order;
    }
  }
  report.consensusRanks = ConsensusRanks(report.rankings, tieOrder);
  report.critical = CriticalNodes(report.rankings, report.consensusRanks, g, kCriticalListed);
  if (pagerank != nullptr) {
    std::vector<RankedNode> explained;
    for (const CriticalNode& c : report.critical) {
      // The score can stay 0 because AttributePageRank reads it from pagerankPlain; the rank
      // passed on is the consensus rank.
      explained.push_back(RankedNode{.node = c.node, .score = 0.0, .rank = c.rank});
    }
    std::vector<Attribution> why = AttributePageRank(g, pagerankPlain, explained, opts);
    // Matching by index works because AttributePageRank returns one attribution per given node, in
    // the same order.
    for (std::size_t i = 0; i < why.size(); ++i) report.critical[i].pagerank = std::move(why[i]);
  }
  // Frequencies are empty without git data, in which case there are no hotspots to look for.
  if (pagerank != nullptr && !frequencies.empty()) {
    report.hotspots = FindHotspots(plainRanks, frequencies, g);
  }
  return report;
}

}  // namespace corvane::report
