/*
 * Checks that the factory rejects names that are not exact matches, that a created scorer can
 * really rank a graph, and that the advertised descriptions agree with the scorers created under
 * the same names.
 */
#include "algorithms/factory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "testing/graph_builder.h"

namespace corvane::algorithms {
namespace {

TEST(AlgorithmFactoryTest, UnknownNamesAreRejectedVerbatim) {
  AlgorithmFactory factory;
  // Near misses in case, separator and trailing whitespace, plus the empty name, show that nothing
  // is folded or trimmed before the lookup.
  for (const std::string name : {"Degree", "DEGREE", "page_rank", "", "degree ", "pagerank\n"}) {
    base::Result<std::unique_ptr<Algorithm>> r = factory.CreateAlgorithm(name);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error().Text(), "unknown algorithm type: " + name);
    const auto* typed = r.error().Find<AlgorithmError>();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Type, "UNKNOWN_ALGORITHM");
    EXPECT_EQ(typed->Message, "unknown algorithm type: " + name);
    EXPECT_EQ(typed->Details, "");
  }
}

TEST(AlgorithmFactoryTest, CreatesAWorkingDegreeScorer) {
  base::Result<std::unique_ptr<Algorithm>> r = AlgorithmFactory().CreateAlgorithm("degree");
  ASSERT_TRUE(r.ok()) << r.error().Text();
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {"A->B", "B->C"});
  base::Result<CriticalityResult> result = (*r)->CalculateTopK(&g, 1, nullptr);
  ASSERT_TRUE(result.ok());
  // The result carries the scorer's own name, which differs from the type name "degree" used to
  // create it.
  EXPECT_EQ(result->Algorithm, "degree_centrality");
}

TEST(AlgorithmFactoryTest, AvailableAlgorithmsDescribeTheScorersItCreates) {
  AlgorithmFactory factory;
  const std::set<std::string> known = {"degree", "pagerank", "composite", "betweenness",
                                       "eigenvector"};
  std::map<AlgorithmType, AlgorithmInfo> infos = factory.GetAvailableAlgorithms();
  // Keeps an empty map from passing, since the loop below would then check nothing.
  EXPECT_TRUE(infos.contains("degree"));
  for (const auto& [type, info] : infos) {
    EXPECT_TRUE(known.contains(type)) << type;
    base::Result<std::unique_ptr<Algorithm>> r = factory.CreateAlgorithm(type);
    ASSERT_TRUE(r.ok()) << type;
    EXPECT_EQ(info, (*r)->GetInfo()) << type;
  }
}

}  // namespace
}  // namespace corvane::algorithms
