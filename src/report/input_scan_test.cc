// The second looks at the inputs: size and SHA-256 (checked against the FIPS 180-2 example),
// the example edges with a missing endpoint (with the loader's key rules), and properties.line.
#include "report/input_scan.h"

#include <gtest/gtest.h>

#include "testing/graph_builder.h"
#include "testing/run_binary.h"

namespace corvane::report {
namespace {

TEST(InputScanTest, SizeAndDigest) {
  testing::TempDir dir;
  InputFileInfo info;
  EXPECT_FALSE(DescribeFile(dir.Write("abc.txt", "abc"), info));
  EXPECT_EQ(info.bytes, 3);
  EXPECT_EQ(info.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  InputFileInfo missing;
  EXPECT_TRUE(DescribeFile(dir.path() + "/none", missing));
  EXPECT_EQ(missing.sha256, "");
}

TEST(InputScanTest, SkippedEdgesFollowTheLoadersKeyRules) {
  testing::TempDir dir;
  graph::Graph g = testing::MakeGraph({"A", "B"}, {});
  const std::string edges =
      dir.Write("edges.json",
                R"({"generated_at":"x","EDGES":[{"source_id":"A","target_id":"B"},)"
                R"({"source_id":1,"src":"A","dst":"Z"},{"source":"Y","target":"X"},null,)"
                R"({"source_id":"Q","target_id":"B","source_id":"A"},{"src":"B","target":"W"}]})");
  std::vector<SkippedEdge> found = FindSkippedEdges(edges, g, 2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].sourceId, "A");
  EXPECT_EQ(found[0].targetId, "Z");
  EXPECT_EQ(found[0].missing, "target");
  EXPECT_EQ(found[1].missing, "both");
  // Without the limit: the null element (empty endpoints) and the last edge count too; the
  // repeated "source_id" keeps its last value, so that edge is whole.
  EXPECT_EQ(FindSkippedEdges(edges, g, 10).size(), 4u);
  EXPECT_TRUE(FindSkippedEdges(dir.Write("bad.json", "[{"), g, 10).empty());
}

TEST(InputScanTest, NodeLinesFromProperties) {
  testing::TempDir dir;
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {});
  const std::string nodes = dir.Write(
      "nodes.json", R"({"nodes":[{"id":"A","properties":{"line":12,"other":{"line":99}}},)"
                    R"({"ID":"B","properties":{"line":"7"}},{"id":"C","properties":{"line":3}},)"
                    R"({"id":"C","properties":{"line":4.5}}]})");
  EXPECT_EQ(ReadNodeLines(nodes, g), (std::vector<std::int64_t>{12, 0, 0}));
}

}  // namespace
}  // namespace corvane::report
