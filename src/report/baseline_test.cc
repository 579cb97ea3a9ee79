// Reading a baseline (only the fields compared, any other content skipped) and comparing places:
// moves of five or more, entries into and exits from the top, nodes gone from the graph, and
// the baselines that cannot be compared.
#include "report/baseline.h"

#include <gtest/gtest.h>

#include "testing/graph_builder.h"

namespace corvane::report {
namespace {

std::string places(const std::vector<std::pair<std::string, int>>& list) {
  std::string s = "[";
  for (const auto& [id, place] : list) {
    s += std::string(s.size() > 1 ? "," : "") + "{\"node_id\":\"" + id +
         "\",\"place\":" + std::to_string(place) + ",\"extra\":[1,{\"place\":99}]}";
  }
  return s + "]";
}

TEST(BaselineTest, ReadsTheComparedFieldsAndSkipsTheRest) {
  const std::string json =
      "{\"manifest\":{\"program\":\"corvane-report\",\"version\":\"v9\",\"report_format\":2,"
      "\"nodes\":7,\"edges\":9,\"inputs\":[{\"nodes\":1}]},\"critical\":{\"nodes\":[]},"
      "\"places\":{\"listed\":100,\"consensus\":" +
      places({{"a", 1}, {"b\\u003c", 2}}) + ",\"pagerank\":" + places({{"c", 1}}) +
      "},\"diagnostics\":{\"dangling\":{\"share\":0.25},\"cycles\":{\"largest\":3}}}";
  base::Result<Baseline> b = ReadBaseline(json);
  ASSERT_TRUE(b.ok()) << b.error().Text();
  EXPECT_EQ(b->format, 2);
  EXPECT_EQ(b->version, "v9");
  EXPECT_EQ(b->program, "corvane-report");
  EXPECT_EQ(b->shape.nodes, 7);
  EXPECT_EQ(b->shape.edges, 9);
  EXPECT_DOUBLE_EQ(b->shape.danglingShare, 0.25);
  EXPECT_EQ(b->shape.largestCycle, 3);
  EXPECT_EQ(b->consensus, (std::vector<std::pair<std::string, std::int64_t>>{{"a", 1}, {"b<", 2}}));
  EXPECT_EQ(b->pagerank, (std::vector<std::pair<std::string, std::int64_t>>{{"c", 1}}));
  EXPECT_FALSE(ReadBaseline("{\"manifest\":").ok());
  // Entries without a node or a usable place are left out.
  b = ReadBaseline(
      "{\"places\":{\"consensus\":" + places({{"a", 0}, {"", 1}, {"c", -3}, {"d", 4}}) + "}}");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->consensus, (std::vector<std::pair<std::string, std::int64_t>>{{"d", 4}}));
}

// A report whose consensus and PageRank places are given per node.
Report reportWith(std::vector<std::int64_t> consensus) {
  Report r;
  r.consensusRanks = consensus;
  ScorerRanking pr;
  pr.name = "pagerank";
  pr.ran = true;
  pr.ranks = std::move(consensus);
  r.rankings.push_back(pr);
  r.manifest.nodes = static_cast<std::int64_t>(r.consensusRanks.size());
  return r;
}

TEST(BaselineTest, ReportsMovesEntriesExitsAndRemovedNodes) {
  // 30 nodes n0..n29; this run places n_i at i + 1 except n25 at 2 (entered) and n1 at 26.
  const graph::Graph g = testing::MakeNumberedGraph(30, {});
  std::vector<std::int64_t> now(30);
  for (std::size_t i = 0; i < 30; ++i) now[i] = static_cast<std::int64_t>(i + 1);
  now[25] = 2;
  now[1] = 26;
  Baseline b;
  b.format = kReportFormat;
  b.program = "corvane-report";
  for (int i = 0; i < 30; ++i) b.consensus.emplace_back("n" + std::to_string(i), i + 1);
  b.consensus.emplace_back("gone", 31);
  b.consensus[3].second = 9;  // n3 was at 9, now at 4: rose by 5
  b.consensus[4].second = 8;  // n4 was at 8, now at 5: rose by 3, not listed
  b.consensus.emplace_back("old", 15);
  b.pagerank = b.consensus;
  const Comparison c = CompareWithBaseline(b, "base.json", reportWith(now), g);
  ASSERT_EQ(c.problem, "");
  ASSERT_EQ(c.consensus.rose.size(), 2u);
  EXPECT_EQ(c.consensus.rose[0].id, "n25");  // 26 -> 2
  EXPECT_EQ(c.consensus.rose[1].id, "n3");
  EXPECT_EQ(c.consensus.rose[1].before, 9);
  ASSERT_EQ(c.consensus.fell.size(), 1u);
  EXPECT_EQ(c.consensus.fell[0].id, "n1");
  ASSERT_EQ(c.consensus.entered.size(), 1u);
  EXPECT_EQ(c.consensus.entered[0].id, "n25");
  ASSERT_EQ(c.consensus.left.size(), 2u);
  EXPECT_EQ(c.consensus.left[0].id, "n1");
  EXPECT_EQ(c.consensus.left[1].id, "old");
  EXPECT_EQ(c.consensus.left[1].after, 0);
  EXPECT_EQ(c.removedNodes, (std::vector<std::string>{"old"}));
  EXPECT_TRUE(c.newNodes.empty());
  EXPECT_EQ(c.pagerank.rose.size(), 2u);
  EXPECT_EQ(c.common, 30);
}

TEST(BaselineTest, SaysWhyABaselineCannotBeCompared) {
  const graph::Graph g = testing::MakeNumberedGraph(3, {});
  const Report r = reportWith({1, 2, 3});
  Baseline b;
  b.program = "corvane-report";
  b.consensus = {{"n0", 1}};
  EXPECT_EQ(CompareWithBaseline(b, "b.json", r, g).problem,
            "it was written by an older corvane-report, which lists no places to compare; "
            "write it again with this version (-json)");
  b.format = kReportFormat + 1;
  EXPECT_EQ(CompareWithBaseline(b, "b.json", r, g).problem,
            "its report format 3 is newer than this corvane-report's (2)");
  b.format = kReportFormat;
  b.consensus = {{"x", 1}};
  EXPECT_EQ(CompareWithBaseline(b, "b.json", r, g).problem,
            "none of its listed nodes is a node of this graph: it comes from another code base "
            "or from identifiers another extractor wrote");
  b.program = "";
  EXPECT_EQ(CompareWithBaseline(b, "b.json", r, g).problem,
            "it is not a corvane-report JSON document (-json output)");
}

}  // namespace
}  // namespace corvane::report
