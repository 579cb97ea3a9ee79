/*
 * Loads small graphs from real files in a temporary directory and checks both what comes back and
 * the exact wording of errors and warnings, which go to a string stream in place of standard
 * output. Most tests use the default options; their edges files are far below kParallelMinBytes,
 * so the two files are read in turn there. Reading side by side is checked separately:
 * describeLoad turns a whole load into one string, and the strings from the different thread
 * options must be equal. Further tests cover an optional change-frequency file, invalid UTF-8 and
 * a nodes file that is a pipe.
 */
#include "graph/loader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/run_binary.h"

namespace corvane::graph {
namespace {

using testing::TempDir;

// Indices follow the order of first appearance, so a, b and c are nodes 0, 1 and 2. The dense-view
// checks rely on this order.
constexpr char kNodes[] = R"([
  {"id": "a", "type": "function", "name": "A", "file_path": "a.go"},
  {"id": "b", "type": "function", "name": "B", "file_path": "b.go"},
  {"id": "c", "type": "function", "name": "C", "file_path": "c.go"}
])";

TEST(LoaderTest, LoadsGraphAndWarnsOnceAboutSkippedEdges) {
  TempDir dir;
  std::string nodes = dir.Write("nodes.json", kNodes);
  // The second edge names zz, which is no node, so it is skipped and counted. That leaves a->b and
  // b->c: two edges in all, one of them CALLS.
  std::string edges = dir.Write("edges.json", R"({"edges": [
    {"source_id": "a", "target_id": "b", "type": "CALLS"},
    {"source_id": "b", "target_id": "zz", "type": "CALLS"},
    {"source_id": "b", "target_id": "c", "type": "IMPORTS"}]})");
  std::ostringstream out;
  base::Result<Graph> graph = LoadGraph(nodes, edges, out);
  ASSERT_TRUE(graph.ok()) << graph.error().Text();
  // The count is put into a fixed sentence, so a single skipped edge still reads "1 edges".
  EXPECT_EQ(out.str(), "Warning: skipped 1 edges with missing nodes\n");
  EXPECT_EQ(graph->GetNodeCount(), 3);
  EXPECT_EQ(graph->GetEdgeCount(), 2);
  EXPECT_EQ(graph->GetEdgeCountByType("CALLS"), 1);
  // Only b->c counts here: a skipped edge never reaches AddEdge, so it adds to neither the degrees
  // nor the type counts.
  EXPECT_EQ(graph->GetOutDegree("b"), 1);
  // Finished: the dense view is ready.
  ASSERT_EQ(graph->OutNeighbors(0).size(), 1u);
  EXPECT_EQ(graph->OutNeighbors(0)[0], 1u);
  EXPECT_EQ(graph->InDegree(2), 1);

  // No edge with both endpoints: no edges, one warning counting all, still a success.
  std::string orphan = dir.Write(
      "orphan.json", R"([{"source_id":"x","target_id":"a"},{"source_id":"a","target_id":"y"}])");
  std::ostringstream out2;
  base::Result<Graph> empty = LoadGraph(nodes, orphan, out2);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->GetEdgeCount(), 0);
  EXPECT_EQ(out2.str(), "Warning: skipped 2 edges with missing nodes\n");

  // Nothing skipped: no warning.
  std::ostringstream out3;
  ASSERT_TRUE(LoadGraph(nodes, dir.Write("none.json", "[]"), out3).ok());
  EXPECT_EQ(out3.str(), "");
}

TEST(LoaderTest, MissingFilesAndTheOrderOfReading) {
  TempDir dir;
  std::string nodes = dir.Write("nodes.json", kNodes);
  std::string missing = dir.path() + "/missing.json";
  std::ostringstream out;

  // With both paths missing, the error must be the one for the nodes file, since that one is
  // reported first.
  base::Result<Graph> r = LoadGraph(missing, missing, out);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(),
            "failed to load nodes from " + missing + ": nodes file does not exist: " + missing);

  // A bad nodes file fails before the edges file is looked at.
  std::string badNodes = dir.Write("bad.json", "[");
  r = LoadGraph(badNodes, missing, out);
  ASSERT_FALSE(r.ok());
  // rfind with position 0 can only match at the start, so a result of 0 means the text begins with
  // this prefix. The line, column and detail after "syntax error" are left unchecked.
  EXPECT_EQ(r.error().Text().rfind("failed to load nodes from " + badNodes +
                                       ": failed to parse nodes JSON: failed to unmarshal nodes "
                                       "JSON: syntax error",
                                   0),
            0u);

  r = LoadGraph(nodes, missing, out);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(),
            "failed to load edges from " + missing + ": edges file does not exist: " + missing);

  // A path whose parent directory is missing must get the same wording as a missing file, not a
  // read error.
  std::string inMissingDir = dir.path() + "/nodir/edges.json";
  r = LoadGraph(nodes, inMissingDir, out);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(), "failed to load edges from " + inMissingDir +
                                  ": edges file does not exist: " + inMissingDir);

  // The change-frequency path names an existing file that holds no such data. The graph error
  // returns before that file is looked at, so no warning about it appears. The stream is shared by
  // all the loads in this test, so the empty check at the end covers each of them.
  base::Result<GraphWithGit> g = LoadGraphWithGit(missing, missing, nodes, out);
  ASSERT_FALSE(g.ok());
  EXPECT_EQ(g.error().Text(),
            "failed to load nodes from " + missing + ": nodes file does not exist: " + missing);
  EXPECT_EQ(out.str(), "");
}

TEST(LoaderTest, ChangeFrequencyFileIsOptionalAndOnlyWarns) {
  TempDir dir;
  std::string nodes = dir.Write("nodes.json", kNodes);
  std::string edges = dir.Write("edges.json", R"([{"source_id":"a","target_id":"b"}])");
  std::string good =
      dir.Write("git.json",
                R"({"file_frequencies":{"a.go":{"change_count":3,"normalized_frequency":0.75}}})");
  struct Case {
    std::string gitFile;
    bool hasData;
    std::string out;
  };
  std::string empty = dir.Write("empty.json", "");
  std::string blank = dir.Write("blank.json", " \n");
  std::string broken = dir.Write("broken.json", R"({"generated_at": "2024-01-01"})");
  // The number is 2^63, one more than the largest 64-bit signed integer.
  std::string big =
      dir.Write("big.json", R"({"analysis_period":{"commit_count":9223372036854775808}})");
  std::string warn = "Warning: failed to load git frequency data from ";
  // An empty path or a path that does not exist costs nothing, not even a warning. A path that
  // exists but cannot be used gives one warning line; a directory counts as existing and fails
  // only when it is read.
  const Case cases[] = {
      {good, true, ""},
      {"", false, ""},
      {dir.path() + "/absent.json", false, ""},
      {dir.path() + "/absent/dir/x.json", false, ""},
      {empty, false, warn + empty + ": git frequency file is empty\n"},
      {blank, false,
       warn + blank +
           ": failed to parse git frequency JSON: syntax error at line 2, column 1: unexpected end "
           "of input, expected a value\n"},
      {broken, false,
       warn + broken +
           ": failed to parse git frequency JSON: type error at line 1, column 18: "
           "\"generated_at\" value \"2024-01-01\" is not an RFC 3339 date-time\n"},
      {big, false,
       warn + big +
           ": failed to parse git frequency JSON: range error at line 1, column 36: number "
           "9223372036854775808 is out of range for the 64-bit integer field \"commit_count\"\n"},
      {dir.path(), false,
       warn + dir.path() + ": failed to read git frequency file: read " + dir.path() +
           ": is a directory\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    base::Result<GraphWithGit> r = LoadGraphWithGit(nodes, edges, c.gitFile, out);
    ASSERT_TRUE(r.ok()) << c.gitFile << ": " << r.error().Text();
    EXPECT_EQ(r->git.has_value(), c.hasData) << c.gitFile;
    EXPECT_EQ(out.str(), c.out) << c.gitFile;
    EXPECT_EQ(r->graph.GetEdgeCount(), 1);
  }
  // The table only shows that data is present; this load checks its content. The frequency
  // returned is normalized_frequency (0.75), not change_count (3).
  std::ostringstream out;
  base::Result<GraphWithGit> r = LoadGraphWithGit(nodes, edges, good, out);
  ASSERT_TRUE(r.ok() && r->git);
  EXPECT_EQ(r->git->GetFileFrequency("a.go"), 0.75);
  EXPECT_TRUE(r->git->HasFrequencyData());
}

TEST(LoaderTest, BadInputGetsTheLoadersWordingAndNeverCrashes) {
  TempDir dir;
  // The edges file is valid and empty, so any failure below comes from the nodes file.
  std::string edges = dir.Write("edges.json", "[]");
  std::string noRead = dir.Write("noread.json", "[]");
  ::chmod(noRead.c_str(), 0);
  // The nesting limit is 10000 levels, so the error falls on bracket 10001, long before the
  // closing half is reached.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string garbage;
  // A fixed formula gives the same bytes on every run. Byte 0 is 13, a carriage return, which is
  // skipped as whitespace; byte 1 is 7932 % 256 = 252, the 0xfc that the expected error names at
  // column 2.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
  std::string whitespace(4 << 20, ' ');
  whitespace[whitespace.size() / 2] = '\n';

  struct Case {
    std::string name;
    std::string content;  // ignored for the directory and unreadable cases
    std::string error;    // after "failed to load nodes from <path>: "
  };
  const std::string parse = "failed to parse nodes JSON: failed to unmarshal nodes JSON: ";
  // PATH stands for the file's path, known only inside the loop. The float case shows that
  // property values are still checked although the graph does not keep them. In the properties
  // case the error points at the outer array in column 1, not at the string that has the wrong
  // type.
  const Case cases[] = {
      {"directory", "", "failed to read nodes file: read PATH: is a directory"},
      {"unreadable", "", "failed to read nodes file: open PATH: permission denied"},
      // Opening a socket fails even for root.
      {"socket", "", "failed to read nodes file: open PATH: no such device or address"},
      {"empty", "",
       parse + "syntax error at line 1, column 1: unexpected end of input, expected a value"},
      {"truncated", R"([{"id": "a", "na)",
       parse + "syntax error at line 1, column 17: unexpected end of input in a string"},
      {"garbage", garbage,
       parse + "syntax error at line 1, column 2: expected a value, found byte 0xfc"},
      {"whitespace", whitespace,
       parse + "syntax error at line 2, column 2097152: unexpected end of input, expected a value"},
      {"deep", deep,
       parse + "syntax error at line 1, column 10001: nesting deeper than 10000 levels"},
      {"float", R"({"nodes":[{"id":"a","properties":{"size":1e400}}]})",
       parse + "range error at line 1, column 42: number 1e400 is out of range for a 64-bit float"},
      {"properties", R"([{"id":"a","properties":"none"}])",
       parse + "type error at line 1, column 1: cannot read a JSON array as the nodes wrapper "
               "object"},
  };
  for (const Case& c : cases) {
    std::string path;
    if (c.name == "directory") {
      path = dir.path();
    } else if (c.name == "unreadable") {
      if (::geteuid() == 0) continue;  // root reads anything
      path = noRead;
    } else if (c.name == "socket") {
      path = dir.path() + "/socket";
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      // sun_path is a small fixed array. The strict comparison leaves room for the terminating
      // zero that the copy below includes.
      ASSERT_LT(path.size(), sizeof addr.sun_path);
      std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
      // Binding creates the socket's entry in the file system, and the entry stays after the
      // descriptor is closed, so the loader finds a path that exists but cannot be opened.
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      ::close(fd);
    } else {
      path = dir.Write(c.name + ".json", c.content);
    }
    std::string want = c.error;
    if (auto at = want.find("PATH"); at != std::string::npos) want.replace(at, 4, path);
    std::ostringstream out;
    base::Result<Graph> r = LoadGraph(path, edges, out);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().Text(), "failed to load nodes from " + path + ": " + want) << c.name;
    EXPECT_EQ(out.str(), "") << c.name;
  }
}

// Everything a load gives: the error, or the warnings, nodes, edges and counts per type.
std::string describeLoad(const std::string& nodes, const std::string& edges,
                         const LoadOptions& options) {
  std::ostringstream out;
  base::Result<Graph> r = LoadGraph(nodes, edges, out, options);
  if (!r.ok()) return "ERROR: " + r.error().Text() + " OUT: " + out.str();
  std::string s = out.str();
  for (NodeIndex i = 0; i < static_cast<NodeIndex>(r->GetNodeCount()); ++i) {
    s += r->NodeAt(i).ID + "|" + r->NodeAt(i).Name + ";";
  }
  // Edges are written in stored order with their indices, so a change in order or numbering shows
  // up as well as a missing edge.
  for (const Edge& e : r->Edges()) {
    s += std::to_string(e.Source) + ">" + std::to_string(e.Target) + ":" + r->EdgeTypeName(e.Type) +
         "=" + std::to_string(r->GetEdgeCountByType(r->EdgeTypeName(e.Type))) + ";";
  }
  // These degrees come from the offsets built by Finish, not from the counters kept while edges
  // are added.
  for (NodeIndex i = 0; i < static_cast<NodeIndex>(r->GetNodeCount()); ++i) {
    s += std::to_string(r->OutDegree(i)) + "/" + std::to_string(r->InDegree(i)) + ",";
  }
  return s;
}

// The edges file read beside the nodes file (the edges waiting for the nodes, or their reader
// held up at once by a zero memory limit) gives exactly the graph, warnings and errors of
// reading one after the other.
TEST(LoaderTest, ReadingTheEdgesBesideTheNodesChangesNothing) {
  TempDir dir;
  auto nodeList = [](int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
      // Identifiers repeat after 900, so later records replace earlier ones: with 1000 records
      // there are 900 nodes, and n0 ends up with the name v900.
      json += (i == 0 ? "" : ",\n") + std::string(R"({"id": "n)") + std::to_string(i % 900) +
              R"(", "name": "v)" + std::to_string(i) + "\"}";
    }
    return json + "]";
  };
  auto edgeList = [](int count, int salt) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
      // Sources run up to n999 and targets up to n949, but the nodes stop at n899, so some edges
      // are skipped. With salt 1, edge 10 goes from n371 to n911 and is dropped. The type changes
      // every 50 edges, cycling through four names.
      json += (i == 0 ? "" : ",\n") + std::string(R"({"source_id": "n)") +
              std::to_string((i * 37 + salt) % 1000) + R"(", "target_id": "n)" +
              std::to_string((i * 91 + salt) % 950) + R"(", "type": "T)" +
              std::to_string((i / 50 + salt) % 4) + "\"}";
    }
    return json + "]";
  };
  const std::string nodes = dir.Write("nodes.json", nodeList(1000));
  const std::string bigNodes = dir.Write("big-nodes.json", nodeList(60000));
  const std::string badNodes = dir.Write("bad-nodes.json", nodeList(3000).substr(0, 50000));
  const std::string edges = dir.Write("edges.json", edgeList(20000, 1));
  // The key appears twice, so the second list of 700 edges must replace the first 5000, including
  // any still waiting for the nodes.
  const std::string twoLists = dir.Write(
      "two.json", R"({"edges": )" + edgeList(5000, 2) + R"(, "edges": )" + edgeList(700, 3) + "}");
  const std::string badEdges = dir.Write("bad-edges.json", edgeList(9000, 4).substr(0, 400000));
  const std::string typeError =
      dir.Write("type-error.json", R"({"edges": 5, "more": )" + edgeList(4000, 5) + "}");
  const std::string missing = dir.path() + "/missing.json";
  // When both files are bad, the nodes error must win. Pairs with a missing file are read in turn
  // even under kTwo, because side-by-side reading needs two regular files. The last pair reads the
  // nodes file as edges; whatever that gives, all three ways must agree.
  const std::pair<std::string, std::string> inputs[] = {
      {nodes, edges},    {bigNodes, edges},    {nodes, twoLists},  {bigNodes, twoLists},
      {nodes, badEdges}, {bigNodes, badEdges}, {nodes, typeError}, {badNodes, badEdges},
      {badNodes, edges}, {nodes, missing},     {missing, edges},   {nodes, nodes},
  };
  LoadOptions one{LoadOptions::Threads::kOne};
  LoadOptions two{LoadOptions::Threads::kTwo};
  // The second value is pendingLimit. At zero the edges thread has to wait for the nodes and then
  // adds edges to the graph itself, instead of leaving them in the buffer for the main thread.
  LoadOptions held{LoadOptions::Threads::kTwo, 0};
  for (const auto& [n, e] : inputs) {
    std::string want = describeLoad(n, e, one);
    EXPECT_EQ(describeLoad(n, e, two), want) << n << " " << e;
    EXPECT_EQ(describeLoad(n, e, held), want) << n << " " << e;
  }
  // Makes sure the comparison above covered a load that really skipped edges and warned about it.
  EXPECT_NE(describeLoad(nodes, twoLists, one).find("Warning: skipped"), std::string::npos);
}

TEST(LoaderTest, InvalidUtf8InStringsReadsAsReplacementCharacters) {
  TempDir dir;
  // Two kinds of bad text: a raw byte that is not valid UTF-8, and an escape for a lone surrogate,
  // which is plain ASCII in the file but stands for no character.
  std::string nodes =
      dir.Write("nodes.json", "[{\"id\":\"a\xFF\"},{\"id\":\"b\",\"name\":\"\\ud800\"}]");
  std::string edges =
      dir.Write("edges.json", "[{\"source_id\":\"a\xFE\",\"target_id\":\"b\",\"type\":\"C\xC0\"}]");
  std::ostringstream out;
  base::Result<Graph> r = LoadGraph(nodes, edges, out);
  ASSERT_TRUE(r.ok()) << r.error().Text();
  EXPECT_EQ(r->NodeAt(0).ID, "a\xEF\xBF\xBD");
  EXPECT_EQ(r->NodeAt(1).Name, "\xEF\xBF\xBD");
  // Both invalid bytes read as U+FFFD, so the edge's source is the first node.
  EXPECT_EQ(r->GetEdgeCount(), 1);
  EXPECT_EQ(r->GetEdgeCountByType("C\xEF\xBF\xBD"), 1);
  EXPECT_EQ(out.str(), "");
}

TEST(LoaderTest, ReadsFromPipes) {
  TempDir dir;
  std::string fifo = dir.path() + "/nodes.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string edges = dir.Write("edges.json", "[]");
  // Opening a FIFO blocks until the other end is opened too, so the writer has to be a separate
  // process. The loader may open the pipe only once, as its content cannot be read again.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The temporary stream closes at the end of this statement, which gives the reader its end of
    // input. Leaving with _exit keeps the child from running the TempDir destructor and the rest
    // of the tests.
    std::ofstream(fifo) << kNodes;
    ::_exit(0);
  }
  std::ostringstream out;
  base::Result<Graph> r = LoadGraph(fifo, edges, out);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(r.ok()) << r.error().Text();
  EXPECT_EQ(r->GetNodeCount(), 3);
}

}  // namespace
}  // namespace corvane::graph
