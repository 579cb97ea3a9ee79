#include "testing/scorer_checks.h"

#include <gtest/gtest.h>

#include "algorithms/result.h"

namespace corvane::testing {

void ExpectInvalidInput(const algorithms::Algorithm& scorer, const graph::Graph* g,
                        const std::string& message) {
  SCOPED_TRACE(message);
  base::Error err = scorer.ValidateInput(g);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), message);
  const auto* typed = err.Find<algorithms::AlgorithmError>();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Type, "INVALID_INPUT");
  EXPECT_EQ(typed->Message, message);
  EXPECT_EQ(typed->Details, "");

  base::Result<algorithms::Scores> scores = scorer.Calculate(g, nullptr);
  ASSERT_FALSE(scores.ok());
  EXPECT_EQ(scores.error().Text(), message);

  base::Result<algorithms::CriticalityResult> top = scorer.CalculateTopK(g, 5, nullptr);
  ASSERT_FALSE(top.ok());
  EXPECT_EQ(top.error().Text(), message);
  ASSERT_NE(top.error().Find<algorithms::AlgorithmError>(), nullptr);
  EXPECT_EQ(top.error().Find<algorithms::AlgorithmError>()->Type, "INVALID_INPUT");
}

}  // namespace corvane::testing
