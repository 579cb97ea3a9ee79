// Each diagnostic on a small graph that triggers it and on one that does not, through the whole
// report computation (the scorers really run), checking the verdict and the facts behind it.
#include "report/diagnostics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "report/build_report.h"
#include "testing/graph_builder.h"

namespace corvane::report {
namespace {

using testing::MakeGraph;
using testing::MakeNumberedGraph;

struct DiagnosticCase {
  std::string name;
  std::function<graph::Graph()> graph;
  std::string key;
  Verdict verdict;
  std::int64_t maxIterations = 100;
};

Report run(const graph::Graph& g, std::int64_t maxIterations = 100,
           const graph::GitFrequencyData* git = nullptr) {
  ReportInputs in;
  in.graph = &g;
  in.git = git;
  in.gitGiven = git != nullptr;
  in.scorerOptions.MaxIterations = maxIterations;
  in.scorerOptions.GitData = git;
  in.options.top = 10;
  in.options.repeats = 5;
  in.options.seed = 7;
  return BuildReport(in);
}

const Diagnostic& find(const Report& r, const std::string& key) {
  for (const Diagnostic& d : r.diagnostics.verdicts) {
    if (d.key == key) return d;
  }
  throw std::runtime_error("no diagnostic " + key);
}

// A directed cycle of n numbered nodes: every node has the same exact betweenness, so sampled
// sources alone decide the order.
graph::Graph cycle(int n) {
  std::vector<std::string> edges;
  for (int i = 0; i < n; ++i) {
    edges.push_back("n" + std::to_string(i) + "->n" + std::to_string((i + 1) % n));
  }
  return MakeNumberedGraph(n, edges);
}

// n0 in the middle of every path: n1..n599 call it and it calls n600..n1199.
graph::Graph bowTie() {
  std::vector<std::string> edges;
  for (int i = 1; i < 1200; ++i) {
    edges.push_back(i < 600 ? "n" + std::to_string(i) + "->n0" : "n0->n" + std::to_string(i));
  }
  return MakeNumberedGraph(1200, edges);
}

graph::Graph star(int callers) {
  std::vector<std::string> edges;
  for (int i = 1; i <= callers; ++i) edges.push_back("n" + std::to_string(i) + "->n0");
  edges.push_back("n0->n1");
  return MakeNumberedGraph(40, edges);
}

graph::Graph chain(int n) {
  std::vector<std::string> edges;
  for (int i = 0; i + 1 < n; ++i) {
    edges.push_back("n" + std::to_string(i) + "->n" + std::to_string(i + 1));
  }
  return MakeNumberedGraph(n, edges);
}

class DiagnosticVerdictTest : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(DiagnosticVerdictTest, GivesTheVerdict) {
  const DiagnosticCase& c = GetParam();
  graph::Graph g = c.graph();
  Report r = run(g, c.maxIterations);
  const Diagnostic& d = find(r, c.key);
  EXPECT_EQ(VerdictName(d.verdict), std::string(VerdictName(c.verdict))) << d.finding;
  EXPECT_EQ(d.fix.empty(), c.verdict == Verdict::kOk) << d.fix;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticVerdictTest,
    ::testing::Values(
        // Three callers of a sink: PageRank keeps about a quarter of its mass.
        DiagnosticCase{"SinkLosesMass",
                       [] {
                         return MakeGraph({"A", "B", "C", "S"}, {"A->S", "B->S", "C->S"});
                       },
                       "dangling", Verdict::kAct},
        DiagnosticCase{"CycleKeepsMass", [] { return cycle(3); }, "dangling", Verdict::kOk},
        DiagnosticCase{"IterationCapReached", [] { return chain(5); }, "dangling", Verdict::kAct,
                       1},
        DiagnosticCase{"AcyclicMakesEigenvectorDegree", [] { return chain(4); }, "cycles",
                       Verdict::kLook},
        DiagnosticCase{"CycleIsFine", [] { return cycle(4); }, "cycles", Verdict::kOk},
        // Too few iterations for the vector to vanish: eigenvector keeps its own scores.
        DiagnosticCase{"AcyclicBeyondTheIterationCap", [] { return chain(5); }, "cycles",
                       Verdict::kOk, 2},
        DiagnosticCase{"SampledTiesReorder", [] { return cycle(1200); }, "betweenness_sampling",
                       Verdict::kAct},
        DiagnosticCase{"SampledBowTieIsStable", bowTie, "betweenness_sampling", Verdict::kOk},
        DiagnosticCase{"ExactOnSmallGraphs", [] { return chain(30); }, "betweenness_sampling",
                       Verdict::kOk},
        DiagnosticCase{"OneNodeCalledByMost", [] { return star(30); }, "hubs", Verdict::kLook},
        DiagnosticCase{"ChainHasNoHub", [] { return chain(40); }, "hubs", Verdict::kOk}),
    [](const ::testing::TestParamInfo<DiagnosticCase>& p) { return p.param.name; });

TEST(DiagnosticFactsTest, DanglingMassAndIterations) {
  graph::Graph g = MakeGraph({"A", "B", "C", "S"}, {"A->S", "B->S", "C->S"});
  Report r = run(g);
  const DanglingFacts& f = r.diagnostics.dangling;
  EXPECT_EQ(f.count, 1);
  EXPECT_DOUBLE_EQ(f.share, 0.25);
  // Teleport 0.15 / 4 everywhere, S gets 0.85 x 3 x 0.0375 more: the sum is 0.245625.
  ASSERT_TRUE(f.leakedMass.has_value());
  EXPECT_NEAR(*f.leakedMass, 1.0 - 0.245625, 1e-12);
  EXPECT_EQ(f.iterationCap, 100);
  EXPECT_GT(f.iterations, 0);
}

TEST(DiagnosticFactsTest, SamplingRecordsSeedsAndRankRanges) {
  graph::Graph g = cycle(1200);
  Report r = run(g);
  const SamplingFacts& s = r.diagnostics.sampling;
  EXPECT_FALSE(s.exact);
  EXPECT_EQ(s.seeds, (std::vector<std::uint64_t>{7, 8, 9, 10, 11}));
  EXPECT_EQ(r.manifest.seeds, s.seeds);
  EXPECT_LT(s.meanOverlap, 0.7);
  ASSERT_FALSE(s.nodes.empty());
  for (const SampleNode& n : s.nodes) {
    EXPECT_GE(n.keptIn, 1);
    EXPECT_LE(n.bestRank, n.worstRank);
  }
  // The ranking shown is the first sample's; the same seed gives the same report.
  Report again = run(g);
  EXPECT_EQ(r.rankings[3].scores, again.rankings[3].scores);

  graph::Graph small = chain(30);
  EXPECT_TRUE(run(small).diagnostics.sampling.exact);
  EXPECT_TRUE(run(small).diagnostics.sampling.seeds.empty());
}

TEST(DiagnosticFactsTest, CyclesCountComponentsAndSelfLoops) {
  graph::Graph g = MakeGraph({"A", "B", "C", "D", "E"}, {"A->B", "B->A", "C->C", "D->E"});
  CycleFacts f = run(g).diagnostics.cycles;
  EXPECT_EQ(f.components, 4);
  EXPECT_EQ(f.largest, 2);
  EXPECT_EQ(f.cyclicComponents, 2);
  EXPECT_FALSE(f.acyclic);
}

}  // namespace
}  // namespace corvane::report

namespace corvane::report {
namespace {

TEST(BlendingCheckTest, FrequencyDecidesWhenItOrdersTheBlendOrOutspreadsStructure) {
  // Structure spreads over 0.2 x 0.7 = 0.14, frequency over 1 x 0.3 = 0.3 (not ten times), but
  // the blended order is the frequency order: tau-b 1.
  BlendingFacts f = CheckBlending({0.37, 0.14, 0.36}, {0.1, 0.2, 0.3}, {1.0, 0.0, 0.5}, 0.3);
  EXPECT_TRUE(f.frequencyDecides);
  ASSERT_TRUE(f.kendallTauB);
  EXPECT_DOUBLE_EQ(*f.kendallTauB, 1.0);
  EXPECT_NEAR(f.structuralSpread, 0.14, 1e-12);
  EXPECT_NEAR(f.frequencySpread, 0.3, 1e-12);
  ASSERT_TRUE(f.balancedWeight);
  EXPECT_NEAR(*f.balancedWeight, 0.2 / 1.2, 1e-12);
  // Structure decides: opposite order, frequency spread 0.06 against 0.56.
  f = CheckBlending({0.13, 0.38, 0.63}, {0.1, 0.5, 0.9}, {0.2, 0.1, 0.0}, 0.3);
  EXPECT_FALSE(f.frequencyDecides);
  // Ten times the spread decides even when tau-b is low.
  f = CheckBlending({0.0, 0.3, 0.31}, {0.001, 0.002, 0.003}, {1.0, 0.0, 1.0}, 0.3);
  EXPECT_LT(*f.kendallTauB, 0.8);
  EXPECT_TRUE(f.frequencyDecides);
}

TEST(BlendingCheckTest, OnlyWhenBlendingIsOnAndThenFirst) {
  // On a cycle every PageRank score is 1/20: the frequency term alone orders the blend.
  const graph::Graph g = cycle(20);
  graph::GitFrequencyData git;
  git.FileFrequencies["src/n0"].NormalizedFrequency = 1.0;
  git.FileFrequencies["src/n1"].NormalizedFrequency = 0.5;
  Report plain = run(g, 100, &git);
  for (const Diagnostic& d : plain.diagnostics.verdicts) EXPECT_NE(d.key, "blending");
  ReportInputs in;
  in.graph = &g;
  in.git = &git;
  in.gitGiven = true;
  in.scorerOptions.GitData = &git;
  in.scorerOptions.UseGitFrequency = true;
  in.scorerOptions.GitWeight = 0.3;
  in.options.top = 10;
  Report blended = BuildReport(in);
  ASSERT_FALSE(blended.diagnostics.verdicts.empty());
  const Diagnostic& d = blended.diagnostics.verdicts.front();
  EXPECT_EQ(d.key, "blending");
  EXPECT_EQ(d.verdict, Verdict::kAct) << d.finding;
  EXPECT_EQ(d.finding.rfind("Change frequency decides the blended order: ", 0), 0u) << d.finding;
  EXPECT_NE(d.fix.find("a git weight of "), std::string::npos) << d.fix;
}

}  // namespace
}  // namespace corvane::report
