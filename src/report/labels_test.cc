// Label candidates for the identifier forms each front end writes, and the choice of the
// shortest label no other labelled node shares.
#include "report/labels.h"

#include <gtest/gtest.h>

#include "testing/graph_builder.h"

namespace corvane::report {
namespace {

// Checks label building in two layers. Each row pairs one identifier with the whole ordered list
// LabelCandidates must return, so an extra, missing or reordered candidate fails that row, and no
// graph is involved. The ShortLabels test then puts several identifiers into one graph and checks
// which candidate each node keeps once they compete.
struct CandidateCase {
  const char* id;
  std::vector<std::string> expected;
};

class LabelCandidatesTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(LabelCandidatesTest, ShortestFirstIdentifierLast) {
  EXPECT_EQ(LabelCandidates(GetParam().id), GetParam().expected);
}

// The first row has four name parts, so the names come with two, three and four parts, then again
// with the parameter list; the last of these equals the identifier, which is therefore not
// repeated, leaving six entries. In the vector row the "::" inside the angle brackets does not
// split. The empty identifier yields no candidates at all.
INSTANTIATE_TEST_SUITE_P(
    IdentifierForms, LabelCandidatesTest,
    ::testing::Values(
        CandidateCase{"corvane::algorithms::BetweennessScorer::Calculate(const Graph *) const",
                      {"BetweennessScorer::Calculate", "algorithms::BetweennessScorer::Calculate",
                       "corvane::algorithms::BetweennessScorer::Calculate",
                       "BetweennessScorer::Calculate(const Graph *) const",
                       "algorithms::BetweennessScorer::Calculate(const Graph *) const",
                       "corvane::algorithms::BetweennessScorer::Calculate(const Graph *) const"}},
        CandidateCase{"src/report/report_main.cc:corvane::report::(anonymous namespace)::run("
                      "const Options &)",
                      {"report::run", "corvane::report::run", "report_main.cc:report::run",
                       "report::run(const Options &)", "corvane::report::run(const Options &)",
                       "src/report/report_main.cc:corvane::report::(anonymous namespace)::run("
                       "const Options &)"}},
        CandidateCase{"example.com/m/internal/store.(*DB).Get",
                      {"store.(*DB).Get", "example.com/m/internal/store.(*DB).Get"}},
        CandidateCase{"acme.io.read_config", {"io.read_config", "acme.io.read_config"}},
        CandidateCase{"src/a.ts:Cache.get", {"Cache.get", "a.ts:Cache.get", "src/a.ts:Cache.get"}},
        CandidateCase{"std::vector<ns::T>::push_back(int)",
                      {"vector<ns::T>::push_back", "std::vector<ns::T>::push_back",
                       "vector<ns::T>::push_back(int)", "std::vector<ns::T>::push_back(int)"}},
        CandidateCase{"main", {"main"}}, CandidateCase{"", {}},
        CandidateCase{"src/x/file.cc", {"file.cc", "src/x/file.cc"}}));

// The two `f` overloads share both `S::f` and `a::S::f`, so each falls through to its first form
// with parameters. The two `g` nodes share only `T::g`, and one more qualifier separates them.
TEST(ShortLabelsTest, LengthensOnlyTheLabelsThatClash) {
  const graph::Graph g = testing::MakeGraph(
      {"a::S::f(int)", "a::S::f(double)", "b::T::g()", "c::T::g()", "d::U::h()"}, {});
  std::unordered_map<graph::NodeIndex, std::string> labels = ShortLabels(g, {0, 1, 2, 3, 4});
  EXPECT_EQ(labels[0], "S::f(int)");
  EXPECT_EQ(labels[1], "S::f(double)");
  EXPECT_EQ(labels[2], "b::T::g");
  EXPECT_EQ(labels[3], "c::T::g");
  EXPECT_EQ(labels[4], "U::h");
  // A node left out of the labelled set does not lengthen anyone's label.
  EXPECT_EQ(ShortLabels(g, {2, 4})[2], "T::g");
}

}  // namespace
}  // namespace corvane::report
