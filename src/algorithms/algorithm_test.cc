/*
 * Pins how an error's text is joined, that a typed error can be found inside a wrapped one, and
 * the default options of a run.
 */
#include "algorithms/algorithm.h"

#include <gtest/gtest.h>

namespace corvane::algorithms {
namespace {

TEST(AlgorithmErrorTest, TextIsMessageThenDetails) {
  EXPECT_EQ(AlgorithmError("INVALID_INPUT", "graph is nil").Error(), "graph is nil");
  EXPECT_EQ(AlgorithmError("INVALID_INPUT", "graph is nil", "more").Error(), "graph is nil: more");
}

TEST(AlgorithmErrorTest, InvalidInputStaysReachableThroughWrapping) {
  base::Error err = base::Error::Wrap("run failed: ", NewInvalidInput("graph has no nodes"));
  EXPECT_EQ(err.Text(), "run failed: graph has no nodes");
  // Find returns the inner error itself, so Message lacks the "run failed: " prefix that Text()
  // shows.
  const auto* typed = err.Find<AlgorithmError>();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Type, "INVALID_INPUT");
  EXPECT_EQ(typed->Message, "graph has no nodes");
  EXPECT_EQ(typed->Details, "");
}

TEST(DefaultOptionsTest, HoldsTheDefaultsInSeparateRecords) {
  AlgorithmOptions a = DefaultOptions();
  EXPECT_EQ(a.DampingFactor, 0.85);
  EXPECT_EQ(a.MaxIterations, 100);
  EXPECT_EQ(a.Tolerance, 1e-6);
  EXPECT_EQ(a.GitData, nullptr);
  EXPECT_EQ(a.GitWeight, 0.3);
  EXPECT_FALSE(a.UseGitFrequency);
  EXPECT_EQ(a.EdgeTypes, std::vector<std::string>{"CALLS"});
  EXPECT_FALSE(a.Verbose);
  // Growing one record's list must not alter what the next call returns, as it would if the
  // records shared storage.
  a.EdgeTypes.push_back("IMPORTS");
  EXPECT_EQ(DefaultOptions().EdgeTypes, std::vector<std::string>{"CALLS"});
}

}  // namespace
}  // namespace corvane::algorithms
