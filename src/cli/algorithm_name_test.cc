/*
 * Checks parseAlgorithm from both sides: a table of accepted spellings with the canonical name
 * each must give, and a list of near misses that must fail with the full error line.
 */
#include "cli/algorithm_name.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::cli {
namespace {

struct NameCase {
  std::string typed;
  std::string canonical;
};

class ParseAlgorithmTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ParseAlgorithmTest, MapsNameAndAliases) {
  base::Result<std::string> type = parseAlgorithm(GetParam().typed);
  // The assertion ends the test on failure, so the dereference below is reached only with a value
  // present.
  ASSERT_TRUE(type.ok()) << type.error().Text();
  EXPECT_EQ(*type, GetParam().canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ParseAlgorithmTest,
    ::testing::Values(
        NameCase{"degree", "degree"}, NameCase{"DEGREE_CENTRALITY", "degree"},
        NameCase{"pagerank", "pagerank"}, NameCase{"PAGERANK", "pagerank"},
        NameCase{"PageRank", "pagerank"}, NameCase{"page_rank", "pagerank"},
        NameCase{"Composite", "composite"}, NameCase{"combined", "composite"},
        NameCase{"betweenness", "betweenness"}, NameCase{"Betweenness_Centrality", "betweenness"},
        NameCase{"eigenvector", "eigenvector"}, NameCase{"eigenVector_centrality", "eigenvector"},
        // Kelvin sign and capital I with dot lower-case to ASCII k and i.
        NameCase{"PAGERAN\xE2\x84\xAA", "pagerank"}, NameCase{"COMPOS\xC4\xB0TE", "composite"}));

TEST(ParseAlgorithmErrorTest, RejectsOtherNamesShowingThemAsTyped) {
  // Near misses show that nothing is trimmed or matched by prefix: " degree" and "deg" both fail.
  // The last entry lower-cases to "degreei", which is no accepted name.
  for (std::string typed : {"foo", "", " degree", "degree ", "deg", "DEG", "page-rank",
                            "pagerank\n", "d\xC3\xA9gree", "\xff", "degree\xC4\xB0"}) {
    base::Result<std::string> type = parseAlgorithm(typed);
    ASSERT_FALSE(type.ok()) << typed;
    // The message must carry the input before lower-casing, so "DEG" is reported as "DEG", not
    // "deg".
    EXPECT_EQ(type.error().Text(),
              "unknown algorithm: " + typed +
                  " (available: degree, pagerank, composite, betweenness, eigenvector)");
  }
}

}  // namespace
}  // namespace corvane::cli
