/*
 * Checks the encoder by comparing whole documents as text, so member order, omitted members,
 * escapes, number forms and the final newline are all pinned at once. One result comes from a real
 * scorer run; the others are filled in by hand to reach values a small graph would not give.
 * Successful encodings of the handmade results go through a shared helper, while the failure cases
 * call the encoder directly and compare the error text.
 */
#include "algorithms/result_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "algorithms/degree.h"
#include "testing/graph_builder.h"

namespace corvane::algorithms {
namespace {

// The scores are 0.5, 1 and 0.5, so the mean is 2/3 and the variance (1/36 + 1/9 + 1/36) / 3 =
// 1/18, whose root is 0.2357. No git data was given and this scorer reports no iterations, so both
// of those counts are zero and their members are missing from the text.
TEST(ResultJSONTest, WorkedExampleComesOutByteForByte) {
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {"A->B", "B->C"});
  // Null options select the defaults, which is where the options object in the wanted text comes
  // from.
  base::Result<CriticalityResult> result = NewDegreeScorer()->CalculateTopK(&g, 1, nullptr);
  ASSERT_TRUE(result.ok()) << result.error().Text();
  // The elapsed time differs from run to run and has to be fixed before an exact comparison.
  result->ComputationTime = 0;
  base::Result<std::string> json = EncodeResultJSON(*result);
  ASSERT_TRUE(json.ok()) << json.error().Text();
  EXPECT_EQ(*json,
            R"({"algorithm":"degree_centrality","computation_time_ms":0,"total_nodes":3,)"
            R"("top_nodes":[{"node_id":"B","score":1,"rank":1,"metadata":{"degree_in":1,)"
            R"("degree_out":1,"file_path":"src/b","node_type":"function","node_name":"b"}}],)"
            R"("statistics":{"max_score":1,"min_score":0.5,"mean_score":0.6666666666666666,)"
            R"("median_score":0.5,"std_deviation":0.23570226039551584,"nodes_scored":3,)"
            R"("edges_used":2},"options":{"edge_types":["CALLS"],"git_weight":0.3,)"
            R"("use_git_frequency":false}})"
            "\n");
}

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns a string. After a failure the empty string makes the caller's comparison fail too,
// without reading a value that is not there.
std::string mustEncode(const CriticalityResult& r) {
  base::Result<std::string> json = EncodeResultJSON(r);
  EXPECT_TRUE(json.ok()) << json.error().Text();
  return json.ok() ? *json : std::string();
}

TEST(ResultJSONTest, EmptyScoresGiveEmptyRankingAndZeroStatistics) {
  CriticalityResult r;
  r.Algorithm = "x";
  // The edge count of 5 survives although nothing was scored. Median and deviation are zero and so
  // drop out of the text, while maximum, minimum and mean are written as 0.
  r.Statistics = CalculateStatistics({}, 5, 0);
  EXPECT_EQ(mustEncode(r),
            R"({"algorithm":"x","computation_time_ms":0,"total_nodes":0,"top_nodes":[],)"
            R"("statistics":{"max_score":0,"min_score":0,"mean_score":0,"nodes_scored":0,)"
            R"("edges_used":5},"options":{}})"
            "\n");
}

TEST(ResultJSONTest, EveryMemberInOrderAndNegativeZeroOmitted) {
  CriticalityResult r;
  r.Algorithm = "a<b>";
  r.ComputationTime = 12;
  r.TotalNodes = -1;
  TopNode t;
  t.NodeID = "n\"1";
  t.Score = 0.0;  // written even when zero
  t.Rank = 1;
  t.Metadata = {.DegreeIn = 0,
                .DegreeOut = 2,
                .FilePath = "p&q",
                .NodeType = "",
                .NodeName = "\xff",
                .GitFrequency = 1e-7,
                .BaseScore = 1,
                .GitBonus = 2,
                .PageRankScore = 3,
                .DegreeScore = 4};
  r.TopNodes.push_back(t);
  // The score is written unconditionally, so its sign shows up as "-0". The git frequency below
  // holds the same value but is an optional member and disappears.
  t.Score = -0.0;
  t.Rank = 2;
  // Only the metadata is reset; the node ID carries over from the first entry, which is why "n\"1"
  // appears twice in the wanted text.
  t.Metadata = NodeMetadata();
  t.Metadata.FilePath = "f";
  t.Metadata.GitFrequency = -0.0;
  r.TopNodes.push_back(t);
  r.Statistics = {.MaxScore = 1e21,
                  .MinScore = -0.0,
                  .MeanScore = 0.5,
                  .MedianScore = -0.0,
                  .StdDeviation = 0.25,
                  .NodesScored = 2,
                  .EdgesUsed = 0,
                  .GitFilesFound = 3,
                  .Convergence = 4};
  // Inserted out of order; written in byte order of the keys.
  r.Options = {{"z", std::int64_t{-3}},           {"b", true},
               {"a", std::string("<x>")},         {"m", 1e-7},
               {"e", std::vector<std::string>{}}, {"B", std::vector<std::string>{"1", "2"}}};
  EXPECT_EQ(mustEncode(r),
            R"({"algorithm":"a\u003cb\u003e","computation_time_ms":12,"total_nodes":-1,)"
            R"("top_nodes":[{"node_id":"n\"1","score":0,"rank":1,"metadata":{"degree_in":0,)"
            R"("degree_out":2,"file_path":"p\u0026q","node_type":"","node_name":"\ufffd",)"
            R"("git_frequency":1e-7,"base_score":1,"git_bonus":2,"pagerank_score":3,)"
            R"("degree_score":4}},{"node_id":"n\"1","score":-0,"rank":2,"metadata":)"
            R"({"degree_in":0,"degree_out":0,"file_path":"f","node_type":"","node_name":""}}],)"
            R"("statistics":{"max_score":1e+21,"min_score":-0,"mean_score":0.5,)"
            R"("std_deviation":0.25,"nodes_scored":2,"edges_used":0,"git_files_found":3,)"
            R"("convergence_iterations":4},"options":{"B":["1","2"],"a":"\u003cx\u003e",)"
            R"("b":true,"e":[],"m":1e-7,"z":-3}})"
            "\n");
}

// Each case makes an otherwise finite result non-finite, so the error can only come from the
// spoiled value. Deviation and git frequency are omitted when zero, but NaN compares unequal to
// zero and still reaches the writer.
TEST(ResultJSONTest, NonFiniteFloatFailsTheWholeDocument) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    const char* where;
    // A plain function pointer is enough because the lambdas capture nothing; they may still read
    // kNaN and kInf, which are compile-time constants.
    void (*spoil)(CriticalityResult&);
    const char* want;
  } cases[] = {
      {"mean", [](CriticalityResult& r) { r.Statistics.MeanScore = kInf; }, "+Inf"},
      {"std", [](CriticalityResult& r) { r.Statistics.StdDeviation = kNaN; }, "NaN"},
      {"option", [](CriticalityResult& r) { r.Options["w"] = -kInf; }, "-Inf"},
      {"metadata", [](CriticalityResult& r) { r.TopNodes[0].Metadata.GitFrequency = kNaN; }, "NaN"},
      // The first one in document order decides the text.
      {"score before statistics",
       [](CriticalityResult& r) {
         // Top nodes are written before the statistics, so -Inf is met first and the NaN in the
         // maximum never shapes the message.
         r.TopNodes[0].Score = -kInf;
         r.Statistics.MaxScore = kNaN;
       },
       "-Inf"},
  };
  for (const auto& c : cases) {
    CriticalityResult r;
    // The spoilers index TopNodes[0], so one entry must exist before they run.
    r.TopNodes.emplace_back();
    c.spoil(r);
    base::Result<std::string> json = EncodeResultJSON(r);
    ASSERT_FALSE(json.ok()) << c.where;
    EXPECT_EQ(json.error().Text(), std::string("json: unsupported value: ") + c.want) << c.where;
  }
}

}  // namespace
}  // namespace corvane::algorithms
