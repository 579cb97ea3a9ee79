#include "algorithms/result_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "algorithms/degree.h"
#include "testing/graph_builder.h"

namespace corvane::algorithms {
namespace {

TEST(ResultJSONTest, WorkedExampleComesOutByteForByte) {
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {"A->B", "B->C"});
  base::Result<CriticalityResult> result = NewDegreeScorer()->CalculateTopK(&g, 1, nullptr);
  ASSERT_TRUE(result.ok()) << result.error().Text();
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

}  // namespace
}  // namespace corvane::algorithms
