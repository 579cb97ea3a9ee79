// The diagnostics and their verdicts. Thresholds, chosen so that a verdict changes only on a
// difference a user would act on:
//  - lost PageRank mass: look from 10 %, act from 50 % (most of the rank then sits in nodes that
//    call nothing, and PageRank mostly restates in-degree); iterations that reach the cap: act.
//  - sampled betweenness: look when two samples share less than 90 % of their top K on
//    average, act below 70 %.
//  - change-frequency join: act when no node finds an entry or a likely cause is found, look
//    when fewer than half of the nodes with a path find one.
//  - hubs: look whenever there is one.
//  - blending: act when change frequency decides the blended order, i.e. Kendall's tau-b between
//    the blended scores and the frequencies alone is at least 0.8, or the frequency term's
//    spread is ten times the structural term's or more.
#include "report/diagnostics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "base/number_format.h"
#include "report/ranking.h"

namespace corvane::report {
namespace {

// Measures a graph and its scores, then puts the measurements into words. The functions that
// check, find or summarise each return a facts struct of their own and share no state, so they can
// run in any order. `Judge` comes last: it reads the collected facts, cycle and join facts among
// them, without the graph or the scores, and turns them into findings, verdicts and fixes. A
// number shown in a finding is therefore the one its verdict was based on, though often rounded
// for display.
std::string percent(double share) { return base::FormatFixed(share * 100.0, 1) + " %"; }

// Sets only the key and the title. The verdict keeps its initial value, and `Judge` assigns one
// only in the branches that call for a look or an act.
Diagnostic diagnostic(const char* key, const char* title) {
  Diagnostic d;
  d.key = key;
  d.title = title;
  return d;
}

}  // namespace

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kOk:
      return "ok";
    case Verdict::kLook:
      return "look";
    case Verdict::kAct:
      return "act";
  }
  // Reached only by a value that is none of the enumerators. With no default label in the switch,
  // a compiler can still warn when a new verdict is not handled.
  return "ok";
}

// A null `pagerank` leaves `leakedMass` unset rather than 0, which lets `Judge` tell "not
// measured" from "nothing lost". The iteration numbers are copied through either way.
DanglingFacts CheckDangling(const graph::Graph& g, const algorithms::Scores* pagerank,
                            std::int64_t iterations, std::int64_t iterationCap) {
  DanglingFacts facts;
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  for (std::size_t i = 0; i < n; ++i) {
    if (g.OutDegree(static_cast<NodeIndex>(i)) == 0) ++facts.count;
  }
  facts.share = n > 0 ? static_cast<double>(facts.count) / static_cast<double>(n) : 0.0;
  if (pagerank != nullptr) {
    double sum = 0.0;
    for (double s : *pagerank) sum += s;
    // Rounding can carry the sum slightly above 1, and the clamp keeps that from showing as a
    // negative loss. Scores that sum to 0.82 give a leaked mass of 0.18.
    facts.leakedMass = std::max(0.0, 1.0 - sum);
  }
  facts.iterations = iterations;
  facts.iterationCap = iterationCap;
  return facts;
}

// Takes two passes: the first gathers the sum and the sum of squares that fix the threshold, the
// second collects the nodes above it. An empty graph returns early, before the divisions by n.
HubFacts FindHubs(const graph::Graph& g) {
  HubFacts facts;
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  if (n == 0) return facts;
  double sum = 0.0, sq = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(g.InDegree(static_cast<NodeIndex>(i)));
    sum += d;
    sq += d * d;
  }
  const double mean = sum / static_cast<double>(n);
  // The variance is the mean of the squares minus the square of the mean. With nearly equal
  // degrees, rounding can make that slightly negative, and the square root below would then be
  // NaN.
  const double var = std::max(0.0, sq / static_cast<double>(n) - mean * mean);
  facts.meanInDegree = mean;
  // With 100 nodes, one of in-degree 100 and the rest 0, the mean is 1 and the variance 99, so the
  // threshold is about 50.7. The floor of 10 matters on small or even graphs; since the test below
  // is strict, an in-degree of exactly 10 is never a hub.
  facts.threshold = std::max(10.0, mean + 5.0 * std::sqrt(var));
  std::vector<HubNode> hubs;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t d = g.InDegree(static_cast<NodeIndex>(i));
    if (static_cast<double>(d) > facts.threshold) {
      hubs.push_back(HubNode{static_cast<NodeIndex>(i), d});
    }
  }
  std::sort(hubs.begin(), hubs.end(), [&g](const HubNode& a, const HubNode& b) {
    if (a.inDegree != b.inDegree) return a.inDegree > b.inDegree;
    return g.NodeAt(a.node).ID < g.NodeAt(b.node).ID;
  });
  // Counted before the list is cut to 20, so `count` can be larger than the number of hubs listed.
  facts.count = static_cast<std::int64_t>(hubs.size());
  if (hubs.size() > 20) hubs.resize(20);
  facts.hubs = std::move(hubs);
  return facts;
}

// Ranks each sample on its own, then compares the top lists pair by pair and follows each node
// that enters at least one of them. The result stays at its defaults, apart from `ran`, `exact`
// and `seeds`, when there are no samples.
SamplingFacts SummariseSamples(const std::vector<algorithms::Scores>& samples,
                               const std::vector<std::uint64_t>& seeds, const graph::Graph& g,
                               std::int64_t k, bool exact) {
  SamplingFacts facts;
  facts.ran = !samples.empty();
  facts.exact = exact;
  facts.seeds = seeds;
  if (samples.empty()) return facts;
  std::vector<std::vector<RankedNode>> tops;
  std::vector<std::vector<std::int64_t>> ranksOf;
  std::unordered_map<NodeIndex, SampleNode> seen;
  std::vector<NodeIndex> firstSeen;
  for (const algorithms::Scores& s : samples) {
    std::vector<NodeIndex> order = RankOrder(s, g);
    ranksOf.push_back(CompetitionRanks(s, order));
    TopK top = TakeTopK(s, order, ranksOf.back(), k);
    for (const RankedNode& r : top.nodes) {
      // The entry is created with `keptIn` 0 only on the node's first appearance; the increment
      // below then counts that appearance and later ones alike.
      auto [it, added] = seen.try_emplace(r.node, SampleNode{r.node, 0, r.rank, r.rank});
      // The map's iteration order is unspecified, so this list records the nodes in the order they
      // first appear and the output is built from it.
      if (added) firstSeen.push_back(r.node);
      ++it->second.keptIn;
    }
    tops.push_back(std::move(top.nodes));
  }
  // The rank range over every sample, including those that leave the node out of their top K.
  for (auto& [node, entry] : seen) {
    // Needs the full rank vectors, not the top lists: a node ranked 3 in one sample and 40 in
    // another gets the range 3 to 40 even if K is 10. Each sample must have a score for every node
    // in `seen`.
    for (const std::vector<std::int64_t>& ranks : ranksOf) {
      entry.bestRank = std::min(entry.bestRank, ranks[node]);
      entry.worstRank = std::max(entry.worstRank, ranks[node]);
    }
  }
  double overlapSum = 0.0;
  std::int64_t pairs = 0;
  for (std::size_t a = 0; a < tops.size(); ++a) {
    for (std::size_t b = a + 1; b < tops.size(); ++b) {
      // The shorter list is the divisor, so lists of unequal length can still reach 1. The lower
      // bound of 1 avoids 0 / 0 when a list is empty; that pair then counts as 0.
      const std::size_t size = std::max<std::size_t>(1, std::min(tops[a].size(), tops[b].size()));
      overlapSum += static_cast<double>(TopKOverlap(tops[a], tops[b])) / static_cast<double>(size);
      ++pairs;
    }
  }
  // Three samples make three pairs; shares of 0.8, 0.9 and 0.7 average to 0.8. A single sample has
  // no pair to disagree with and counts as full agreement.
  facts.meanOverlap = pairs > 0 ? overlapSum / static_cast<double>(pairs) : 1.0;
  for (NodeIndex v : firstSeen) facts.nodes.push_back(seen[v]);
  std::sort(facts.nodes.begin(), facts.nodes.end(), [&g](const SampleNode& a, const SampleNode& b) {
    if (a.keptIn != b.keptIn) return a.keptIn > b.keptIn;
    if (a.bestRank != b.bestRank) return a.bestRank < b.bestRank;
    return g.NodeAt(a.node).ID < g.NodeAt(b.node).ID;
  });
  for (const SampleNode& s : facts.nodes) {
    if (s.keptIn == static_cast<std::int64_t>(samples.size())) ++facts.inEverySample;
  }
  return facts;
}

// Compares the two terms of the blend in two ways: by the range each can move a score over once
// weighted, and by how closely the blended order follows the frequencies alone. Either one is
// enough to set `frequencyDecides`.
BlendingFacts CheckBlending(const algorithms::Scores& blended, const algorithms::Scores& plain,
                            const std::vector<double>& frequencies, double weight) {
  BlendingFacts f;
  f.on = true;
  f.weight = weight;
  auto spread = [](const std::vector<double>& v) {
    // `minmax_element` returns the end iterator on an empty vector, which must not be
    // dereferenced.
    if (v.empty()) return 0.0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
  };
  const double structural = spread(plain);
  const double frequency = spread(frequencies);
  f.structuralSpread = structural * (1.0 - weight);
  f.frequencySpread = frequency * weight;
  // Solves structural x (1 - w) = frequency x w for w. Spreads of 0.01 and 0.99 give w = 0.01, and
  // both terms then spread over 0.0099. It stays unset when both spreads are 0, as no weight is
  // then better than another.
  if (structural + frequency > 0) f.balancedWeight = structural / (structural + frequency);
  if (blended.size() == frequencies.size()) f.kendallTauB = KendallTauB(blended, frequencies);
  // At weight 0.5, a structural spread of 0.02 and a frequency spread of 1 become 0.01 and 0.5, a
  // factor of 50, so frequency decides. The test for a positive spread matters when both are 0,
  // since 0 >= 10 x 0 would hold. An unset tau leaves the decision to the spreads.
  f.frequencyDecides = (f.kendallTauB && *f.kendallTauB >= 0.8) ||
                       (f.frequencySpread > 0 && f.frequencySpread >= 10.0 * f.structuralSpread);
  return f;
}

// Builds the entries one block at a time, and the order of the blocks is the order on the page.
// The blending entry is added only when blending is on, so an entry's position is not fixed and
// its key is what identifies it.
std::vector<Diagnostic> Judge(const Diagnostics& d, bool pagerankRan, bool eigenvectorIsDegree,
                              std::int64_t nodes) {
  std::vector<Diagnostic> out;
  if (d.blending.on) {
    Diagnostic x = diagnostic("blending", "Change-frequency blending");
    const BlendingFacts& f = d.blending;
    const std::string tau = f.kendallTauB ? base::FormatFixed(*f.kendallTauB, 2) : "undefined";
    const std::string spreads =
        "the frequency term (frequency x " + base::FormatGoFloat(f.weight) + ") spreads over " +
        base::FormatGoFloat(f.frequencySpread) + ", the structural term (PageRank x " +
        base::FormatGoFloat(1.0 - f.weight) + ") over " + base::FormatGoFloat(f.structuralSpread);
    if (f.frequencyDecides) {
      x.verdict = Verdict::kAct;
      x.finding =
          "Change frequency decides the blended order: Kendall's tau-b between the "
          "blended PageRank scores and the frequencies alone is " +
          tau + ", and " + spreads +
          ". PageRank scores sum to at most 1, so on n nodes they are about 1/n each, "
          "while frequencies run from 0 to 1: in score x (1 - w) + frequency x w the "
          "second term orders the nodes.";
      x.fix = "Read the unblended rankings for structure and the hotspots for change";
      // The optional clause is joined on before the closing full stop, which is why the text above
      // ends without one.
      if (f.balancedWeight) {
        x.fix += "; a git weight of " + base::FormatGoFloat(*f.balancedWeight) +
                 " would give the two terms equal spreads on this graph";
      }
      x.fix += ".";
    } else {
      x.finding = "Blending is on: " + spreads +
                  "; Kendall's tau-b between the blended scores "
                  "and the frequencies alone is " +
                  tau + ", so structure still shapes the order.";
    }
    out.push_back(std::move(x));
  }
  {
    Diagnostic x = diagnostic("dangling", "Nodes with no outgoing edge");
    const DanglingFacts& f = d.dangling;
    x.finding = std::to_string(f.count) + " of " + std::to_string(nodes) + " nodes (" +
                percent(f.share) + ") call nothing.";
    if (pagerankRan && f.leakedMass) {
      x.finding += " PageRank loses " + percent(*f.leakedMass) +
                   " of its mass through them (its scores sum to " +
                   base::FormatFixed(1.0 - *f.leakedMass, 4) + "); it ran " +
                   std::to_string(f.iterations) + " of at most " + std::to_string(f.iterationCap) +
                   " iterations.";
      // The cap is tested before the leaked mass, so a run that meets both conditions gets the
      // advice about iterations. The check for a positive cap keeps 0 of 0 iterations from reading
      // as a run that was stopped.
      if (f.iterations >= f.iterationCap && f.iterationCap > 0) {
        x.verdict = Verdict::kAct;
        x.fix =
            "PageRank stopped at its iteration cap before converging: raise -max-iter or "
            "algorithms.pagerank.max_iterations in the configuration.";
      } else if (*f.leakedMass >= 0.5) {
        x.verdict = Verdict::kAct;
        x.fix =
            "Most of the rank leaves through nodes that call nothing, so PageRank mostly "
            "restates in-degree: check that the graph has the calls out of these nodes "
            "(external or library calls may be missing), and compare with the degree ranking.";
      } else if (*f.leakedMass >= 0.1) {
        x.verdict = Verdict::kLook;
        x.fix = "Compare PageRank with the degree ranking; scores are relative, not shares of 1.";
      }
    } else {
      x.finding += " PageRank did not run, so no mass is measured.";
    }
    out.push_back(std::move(x));
  }
  {
    Diagnostic x = diagnostic("cycles", "Cycles (strongly connected components)");
    const CycleFacts& f = d.cycles;
    x.finding = std::to_string(f.components) + " strongly connected components; the largest has " +
                std::to_string(f.largest) + " nodes; " + std::to_string(f.cyclicComponents) +
                " hold a cycle.";
    if (f.acyclic) {
      x.finding += " The graph has no directed cycle.";
      // Having no cycle is not a concern by itself; the verdict is raised only when the
      // eigenvector scores were replaced by degree scores.
      if (eigenvectorIsDegree) {
        x.verdict = Verdict::kLook;
        x.finding += " Eigenvector scores are degree scores on this graph.";
        x.fix =
            "Read the degree ranking instead of the eigenvector ranking: the power iteration "
            "vanishes without cycles and corvane falls back to degree.";
      }
    }
    out.push_back(std::move(x));
  }
  {
    Diagnostic x = diagnostic("betweenness_sampling", "Sampled betweenness");
    const SamplingFacts& f = d.sampling;
    if (!f.ran) {
      x.finding = "Betweenness did not run.";
    } else if (f.exact) {
      x.finding = "Exact: every node is a source, so the ranking is the same on every run.";
    } else {
      x.finding = std::to_string(f.seeds.size()) +
                  " samples of 1000 sources each; two samples share " + percent(f.meanOverlap) +
                  " of their top K on average, and " + std::to_string(f.inEverySample) +
                  " nodes stand in the top K of every sample.";
      // The bounds are strict and use the unrounded share: exactly 0.7 is a look, while 0.6996 is
      // printed as 70.0 % and is still an act.
      if (f.meanOverlap < 0.7) {
        x.verdict = Verdict::kAct;
        x.fix =
            "Trust only the nodes kept in every sample; the other betweenness ranks are "
            "noise of the sampling.";
      } else if (f.meanOverlap < 0.9) {
        x.verdict = Verdict::kLook;
        x.fix = "Ranks vary between samples: read the rank ranges below, not single ranks.";
      }
    }
    out.push_back(std::move(x));
  }
  {
    Diagnostic x = diagnostic("change_frequency_join", "Change-frequency join");
    const JoinFacts& f = d.join;
    // A file that was never given must be told apart from one that failed to load, so `given` is
    // tested first and only the failure is an act.
    if (!f.given) {
      x.finding = "No change-frequency file was given.";
    } else if (!f.loaded) {
      x.verdict = Verdict::kAct;
      x.finding = "The change-frequency file could not be used, so every change frequency is 0.";
      x.fix = "Check the warning above the report and the file (corvane-gitfreq writes it).";
    } else {
      // Nodes without a file path can never match, so they are left out of the total that the
      // shares below are measured against.
      const std::int64_t withPath = f.nodesMatched + f.nodesUnmatched;
      x.finding = std::to_string(f.nodesMatched) + " nodes find an entry for their file, " +
                  std::to_string(f.nodesUnmatched) + " do not";
      if (f.nodesWithoutPath > 0) {
        x.finding += ", " + std::to_string(f.nodesWithoutPath) + " have no file path";
      }
      x.finding += "; " + std::to_string(f.entriesUnused) + " of " + std::to_string(f.entries) +
                   " entries belong to no node.";
      // A known cause outranks the match counts, so it is an act even when most nodes match. Only
      // the first cause is reported, which makes the order of `causes` matter.
      if (!f.causes.empty()) {
        x.verdict = Verdict::kAct;
        x.finding += " Likely cause: " + f.causes.front().detail + ".";
        // Only "prefix" has a fix of its own; any other cause gets the general advice on writing
        // paths alike.
        x.fix = f.causes.front().cause == "prefix"
                    ? "Make both sides name files alike, e.g. with corvane-gitfreq -path-prefix "
                      "or by extracting the graph from the repository's top directory."
                    : "Write the paths the same way on both sides (relative to the repository's "
                      "top, '/' separators, the exact letter case).";
      } else if (withPath > 0 && f.nodesMatched == 0) {
        x.verdict = Verdict::kAct;
        x.finding += " Every change frequency is 0.";
        x.fix = "Make the change-frequency paths equal to the nodes' file_path values.";
      } else if (withPath > 0 && f.nodesMatched * 2 < withPath) {
        x.verdict = Verdict::kLook;
        x.fix =
            "Most nodes get a change frequency of 0; check that the history window covers "
            "their files.";
      }
    }
    out.push_back(std::move(x));
  }
  {
    Diagnostic x = diagnostic("hubs", "Hubs");
    const HubFacts& f = d.hubs;
    x.finding = std::to_string(f.count) + " nodes have an in-degree above " +
                base::FormatFixed(f.threshold, 1) + " (the mean is " +
                base::FormatFixed(f.meanInDegree, 2) + ").";
    if (f.count > 0) {
      x.verdict = Verdict::kLook;
      x.fix =
          "If these are logging, allocation or string helpers, leave them (or the edges into "
          "them) out of the graph and run again: they crowd the rankings without being "
          "critical.";
    }
    out.push_back(std::move(x));
  }
  return out;
}

}  // namespace corvane::report
