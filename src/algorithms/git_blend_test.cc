#include "algorithms/git_blend.h"

#include <gtest/gtest.h>

#include "testing/graph_builder.h"

namespace corvane::algorithms {
namespace {

TEST(GitBlendTest, BlendsOnlyWithSwitchAndData) {
  graph::GitFrequencyData data;
  AlgorithmOptions opts = DefaultOptions();
  EXPECT_FALSE(BlendsGitFrequency(opts));
  opts.UseGitFrequency = true;
  EXPECT_FALSE(BlendsGitFrequency(opts));
  opts.GitData = &data;  // empty data still counts as attached
  EXPECT_TRUE(BlendsGitFrequency(opts));
  opts.UseGitFrequency = false;
  EXPECT_FALSE(BlendsGitFrequency(opts));
}

TEST(GitBlendTest, LooksUpEachNodesFile) {
  // MakeGraph gives node X the file "src/x".
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {});
  graph::GitFrequencyData data;
  data.FileFrequencies["src/a"].NormalizedFrequency = 0.75;
  data.FileFrequencies["src/c"].NormalizedFrequency = 0.5;
  data.FileFrequencies["src/B"].NormalizedFrequency = 1.0;  // paths compare byte for byte
  EXPECT_EQ(NodeFileFrequencies(g, data), (std::vector<double>{0.75, 0.0, 0.5}));
  EXPECT_EQ(NodeFileFrequencies(g, graph::GitFrequencyData{}), (std::vector<double>{0, 0, 0}));
}

}  // namespace
}  // namespace corvane::algorithms
