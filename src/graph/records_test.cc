#include "graph/records.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::graph {
namespace {

using base::JsonReader;

// "id|type|name|path" per node in index order, joined by ";", or "ERROR: <text>".
std::string readNodes(std::string_view json) {
  Graph graph;
  JsonReader reader(json);
  base::Error err = ReadNodesJSON(reader, graph);
  if (err) return "ERROR: " + err.Text();
  std::string out;
  for (NodeIndex i = 0; i < static_cast<NodeIndex>(graph.GetNodeCount()); ++i) {
    const Node& n = graph.NodeAt(i);
    if (!out.empty()) out += ";";
    out += n.ID + "|" + n.Type + "|" + n.Name + "|" + n.FilePath;
  }
  return out;
}

// How readEdges reads: straight into the graph; into an EdgeBuffer that has room for every edge,
// moved into the graph afterwards; or into a buffer that is full at once, so that it is moved in
// part-way (the nodes being complete) and the rest read straight in.
enum class EdgeMode { kDirect, kBuffered, kSwitching };
constexpr EdgeMode kEdgeModes[] = {EdgeMode::kDirect, EdgeMode::kBuffered, EdgeMode::kSwitching};

// Reads edges into a graph of the nodes A, B, C and returns "S->T:type" per accepted edge, then
// " skipped=N", or "ERROR: <text>".
std::string readEdges(std::string_view json, bool withEmptyNode = false,
                      EdgeMode mode = EdgeMode::kDirect) {
  Graph graph;
  for (const char* id : {"A", "B", "C"}) graph.AddNode(Node{id, "", "", ""});
  if (withEmptyNode) graph.AddNode(Node{});
  JsonReader reader(json);
  std::int64_t skipped = -1;
  NodesGate gate;
  gate.Open();
  EdgeBuffer buffer;
  DeferredEdges deferred{&gate, &buffer, mode == EdgeMode::kSwitching ? 0 : std::size_t{1} << 30};
  base::Error err = mode == EdgeMode::kDirect ? ReadEdgesJSON(reader, graph, skipped)
                                              : ReadEdgesJSON(reader, graph, skipped, deferred);
  if (err) return "ERROR: " + err.Text();
  if (mode == EdgeMode::kBuffered && graph.GetEdgeCount() != 0) return "buffer bypassed";
  buffer.MoveInto(graph, skipped);
  std::string out;
  for (const Edge& e : graph.Edges()) {
    out += graph.NodeAt(e.Source).ID + "->" + graph.NodeAt(e.Target).ID + ":" +
           graph.EdgeTypeName(e.Type) + " ";
  }
  return out + "skipped=" + std::to_string(skipped);
}

struct Case {
  std::string json;
  std::string want;
};

TEST(NodeRecordsTest, BareAndWrapperFormsAndEmptyInputs) {
  const std::string list =
      R"([{"id":"a","type":"function","name":"A","file_path":"a.go","properties":{"x":[1,{"y":null}]}},)"
      R"( {"id":"b","type":"method","name":"B","file_path":"b.go"}])";
  const Case cases[] = {
      {list, "a|function|A|a.go;b|method|B|b.go"},
      {R"({"nodes":)" + list + "}", "a|function|A|a.go;b|method|B|b.go"},
      {"[]", ""},
      {"{}", ""},
      {"null", ""},
      {R"({"nodes":null})", ""},
      {R"({"other":[1,2],"NODES":[{"id":"x"}]})", "x|||"},
      // A later record with a known identifier replaces the earlier one, keeping its place.
      {R"([{"id":"a","name":"first"},{"id":"b"},{"id":"a","name":"second"}])", "a||second|;b|||"},
      // No identifier, or a null element: the empty identifier.
      {R"([{"name":"anon"}])", "||anon|"},
      {"[null]", "|||"},
      // A repeated list replaces the earlier one, a null one included.
      {R"({"nodes":[{"id":"a"}],"nodes":[{"id":"b"}]})", "b|||"},
      {R"({"nodes":[{"id":"a"}],"nodes":null})", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(readNodes(c.json), c.want) << c.json;
}

TEST(NodeRecordsTest, KeysMatchExactlyOrIgnoringCase) {
  const Case cases[] = {
      {R"([{"ID":"a","Name":"n","FILE_PATH":"p","tYpE":"t"}])", "a|t|n|p"},
      // U+017F (long s) folds to 's', U+212A (Kelvin sign) to 'k'.
      {"[{\"id\":\"a\",\"name\":\"n\",\"type\":\"t\",\"file_path\":\"\xC5\xBF\"}]",
       "a|t|n|\xC5\xBF"},
      {"[{\"id\":\"a\",\"\xC5\xBFOURCE\":1,\"na\xE2\x84\xAA\":1}]", "a|||"},
      {"[{\"typ\xC5\xBF\":1,\"file_pat\xC5\xBF\":\"x\"}]", "|||"},
      {"[{\"\xC5\xBF\":1, \"i\xC5\xBF\":2}]", "|||"},
      // Camel case selects nothing; unknown keys are skipped unconverted.
      {R"([{"id":"a","filePath":"p","extra":1e400,"x":{"deep":[1e999]}}])", "a|||"},
      // A repeated key is read again: later wins; null leaves the field alone.
      {R"([{"id":"a","name":"one","name":"two","Name":null}])", "a||two|"},
      // "properties" null is fine; two objects are both checked.
      {R"([{"id":"a","properties":null,"properties":{"k":"v"}}])", "a|||"},
  };
  for (const Case& c : cases) EXPECT_EQ(readNodes(c.json), c.want) << c.json;
}

TEST(NodeRecordsTest, ContentErrorsInBareAndWrapperForms) {
  const std::string bare =
      "ERROR: failed to unmarshal nodes JSON: type error at line 1, column 1: cannot read a JSON "
      "array as the nodes wrapper object";
  const Case cases[] = {
      // Bare form: the wrapper attempt's complaint, whatever the content error.
      {R"([{"id":"a"},{"id":5}])", bare},
      {R"([{"id":"a","properties":"text"}])", bare},
      {R"([{"properties":{"x":1e400}}])", bare},
      {R"([{"properties":{"x":[true,{"y":-1e309}]}}])", bare},
      {"[3]", bare},
      // Wrapper form: the real content error.
      {R"({"nodes":[{"id":"a"},{"id":5}]})",
       "ERROR: failed to unmarshal nodes JSON: type error at line 1, column 28: cannot read a "
       "JSON number as the string field \"id\""},
      {R"({"nodes":[{"properties":"text"}]})",
       "ERROR: failed to unmarshal nodes JSON: type error at line 1, column 25: cannot read a "
       "JSON string as the \"properties\" object"},
      {R"({"nodes":[{"properties":{"x":1e400}}]})",
       "ERROR: failed to unmarshal nodes JSON: range error at line 1, column 30: number 1e400 is "
       "out of range for a 64-bit float"},
      {R"({"nodes":{"id":"a"}})",
       "ERROR: failed to unmarshal nodes JSON: type error at line 1, column 10: cannot read a JSON "
       "object as the \"nodes\" list"},
      {R"({"nodes":[[1]]})",
       "ERROR: failed to unmarshal nodes JSON: type error at line 1, column 11: cannot read a JSON "
       "array as a node"},
      {R"("nodes")",
       "ERROR: failed to unmarshal nodes JSON: type error at line 1, column 1: cannot read a JSON "
       "string as the nodes wrapper object"},
      // The first content error is reported.
      {R"({"nodes":[{"name":true},{"id":5}]})",
       "ERROR: failed to unmarshal nodes JSON: type error at line 1, column 19: cannot read a "
       "JSON boolean as the string field \"name\""},
      // A syntax error anywhere wins over a content error.
      {R"([{"id":5}] x)",
       "ERROR: failed to unmarshal nodes JSON: syntax error at line 1, column 12: unexpected "
       "character 'x' after the top-level value"},
      {"",
       "ERROR: failed to unmarshal nodes JSON: syntax error at line 1, column 1: unexpected end "
       "of input, expected a value"},
  };
  for (const Case& c : cases) EXPECT_EQ(readNodes(c.json), c.want) << c.json;
}

TEST(EdgeRecordsTest, EndpointsTypesAndMissingNodes) {
  const Case cases[] = {
      {R"([{"id":"e1","source_id":"A","target_id":"B","type":"CALLS","properties":{"w":1.5}},)"
       R"( {"source_id":"B","target_id":"Z","type":"CALLS"},)"
       R"( {"source_id":"Y","target_id":"A","type":"CALLS"},)"
       R"( {"source_id":"C","target_id":"C","type":"calls"}])",
       "A->B:CALLS C->C:calls skipped=2"},
      {R"({"generated_at":"whenever","edges":[{"src":"A","dst":"B"}]})", "A->B: skipped=0"},
      {R"({"EDGES":[{"source":"A","target":"B","type":"T"}],"Generated_At":null})",
       "A->B:T skipped=0"},
      // Precedence: the first string among source_id, src, source (and the target keys).
      {R"([{"source_id":"A","src":"B","source":"C","target_id":"B","dst":"C","target":"A"}])",
       "A->B: skipped=0"},
      {R"([{"source_id":5,"src":"B","source":"C","target_id":null,"target":"A"}])",
       "B->A: skipped=0"},
      // The last value of a repeated key counts, whatever its type.
      {R"([{"source_id":"A","source_id":7,"source":"C","target_id":"B"}])", "C->B: skipped=0"},
      // Keys are exact: other spellings leave the endpoint empty.
      {R"([{"Source_ID":"A","SRC":"A","target_id":"B"}])", "skipped=1"},
      // Non-object properties are ignored.
      {R"([{"source_id":"A","target_id":"B","properties":"x"},)"
       R"( {"source_id":"A","target_id":"B","properties":[1]}])",
       "A->B: A->B: skipped=0"},
      // A null element is an edge with empty fields.
      {"[null]", "skipped=1"},
      {"[]", "skipped=0"},
      {"null", "skipped=0"},
      {"{}", "skipped=0"},
      // A repeated list replaces the earlier one and its skip count.
      {R"({"edges":[{"source_id":"A","target_id":"Q"}],"edges":[{"source_id":"A","target_id":"C"}]})",
       "A->C: skipped=0"},
      {R"({"edges":[{"source_id":"A","target_id":"C"}],"edges":null})", "skipped=0"},
  };
  for (EdgeMode mode : kEdgeModes) {
    for (const Case& c : cases) EXPECT_EQ(readEdges(c.json, false, mode), c.want) << c.json;
    EXPECT_EQ(readEdges("[null]", true, mode), "->: skipped=0");
    EXPECT_EQ(readEdges(R"([{"type":"X"}])", true, mode), "->:X skipped=0");
  }
}

// Long enough lists that the buffered reader looks at the gate several times, and switches in the
// middle of a list: the graph (edge order, the order types are first accepted in) and the
// skipped count are those of reading straight in.
TEST(EdgeRecordsTest, EdgesReadAheadOfTheNodesResolveAsIfReadAfterThem) {
  const char* ids[] = {"A", "B", "C", "Q", ""};
  const char* types[] = {"CALLS", "IMPORTS", "", "CALLS", "calls"};
  auto list = [&](int count, int salt) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
      json += i == 0 ? "" : ",";
      json += std::string(R"({"source_id":")") + ids[(i * 3 + salt) % 5] + R"(","dst":")" +
              ids[(i * 7 + salt) % 5] + R"(","type":")" + types[(i / 4 + salt) % 5] + "\"}";
    }
    return json + "]";
  };
  const std::string inputs[] = {
      list(200, 0),
      list(1000, 1),
      // A repeated list replaces the earlier one, before and after the switch.
      R"({"edges":)" + list(100, 2) + R"(,"edges":)" + list(30, 3) + "}",
      R"({"edges":)" + list(10, 2) + R"(,"edges":)" + list(300, 4) + "}",
      // A content error met while buffering, and a syntax error after the switch.
      R"({"edges":)" + list(20, 1) + R"(,"edges":"none"})",
      list(150, 3).substr(0, 3000),
  };
  for (const std::string& json : inputs) {
    for (bool emptyNode : {false, true}) {
      std::string want = readEdges(json, emptyNode, EdgeMode::kDirect);
      EXPECT_EQ(readEdges(json, emptyNode, EdgeMode::kBuffered), want) << json;
      EXPECT_EQ(readEdges(json, emptyNode, EdgeMode::kSwitching), want) << json;
    }
  }

  // Failed nodes stop the reader, which leaves the graph alone.
  Graph graph;
  graph.AddNode(Node{"A", "", "", ""});
  std::string json = list(500, 0);
  JsonReader reader(json);
  NodesGate gate;
  gate.Cancel();
  EdgeBuffer buffer;
  std::int64_t skipped = 0;
  base::Error err = ReadEdgesJSON(reader, graph, skipped, DeferredEdges{&gate, &buffer, 0});
  EXPECT_EQ(err.Text(), "failed to unmarshal edges JSON: cancelled: the nodes file failed");
  EXPECT_EQ(graph.GetEdgeCount(), 0);
}

TEST(EdgeRecordsTest, ContentErrors) {
  const std::string bare =
      "ERROR: failed to unmarshal edges JSON: type error at line 1, column 1: cannot read a JSON "
      "array as the edges wrapper object";
  const Case cases[] = {
      {R"([{"source_id":"A","target_id":"B"},3])", bare},
      {R"([{"source_id":"A","target_id":"B","line":1e400}])", bare},
      {R"([{"source_id":"A","target_id":"B","x":{"y":[2e308]}}])", bare},
      {R"({"edges":[{"source_id":"A","target_id":"B"},"A->B"]})",
       "ERROR: failed to unmarshal edges JSON: type error at line 1, column 45: cannot read a "
       "JSON string as an edge object"},
      {R"({"edges":[{"id":1e400}]})",
       "ERROR: failed to unmarshal edges JSON: range error at line 1, column 17: number 1e400 is "
       "out of range for a 64-bit float"},
      {R"({"edges":[],"generated_at":1})",
       "ERROR: failed to unmarshal edges JSON: type error at line 1, column 28: cannot read a "
       "JSON number as the string field \"generated_at\""},
      {R"({"edges":"none"})",
       "ERROR: failed to unmarshal edges JSON: type error at line 1, column 10: cannot read a "
       "JSON string as the \"edges\" list"},
      {"[{\"source_id\":\"A\",\"target_id\":\"B\"}",
       "ERROR: failed to unmarshal edges JSON: syntax error at line 1, column 35: unexpected end "
       "of input in an array"},
  };
  for (EdgeMode mode : kEdgeModes) {
    for (const Case& c : cases) EXPECT_EQ(readEdges(c.json, false, mode), c.want) << c.json;
  }
  // Values under unknown wrapper keys are not converted.
  EXPECT_EQ(readEdges(R"({"stats":1e400,"edges":[]})"), "skipped=0");
}

std::string readGit(std::string_view json, GitFrequencyData* out = nullptr) {
  JsonReader reader(json);
  base::Result<GitFrequencyData> data = ReadGitFrequencyJSON(reader);
  if (!data.ok()) return "ERROR: " + data.error().Text();
  if (out != nullptr) *out = *data;
  return "ok";
}

TEST(GitFrequencyRecordsTest, ReadsAllFieldsWithRecordRules) {
  GitFrequencyData data;
  ASSERT_EQ(readGit(R"({
    "generated_at": "2024-02-29T23:59:59.123456789+05:30",
    "analysis_period": {"since": "2024-01-01", "until": "x", "commit_count": 10},
    "Analysis_Period": {"commit_count": 12},
    "file_frequencies": {
      "a.go": {"change_count": 3, "normalized_frequency": 0.5, "last_modified": "t",
               "lines_added": -1, "lines_deleted": 9223372036854775807, "extra": 1e999},
      "b.go": {"change_count": 1, "normalized_frequency": 1e-400},
      "a.go": {"normalized_frequency": 0.25},
      "n.go": null
    },
    "FILE_FREQUENCIES": {"c.go": {"NORMALIZED_FREQUENCY": 2}},
    "unknown": [1e400]
  })",
                    &data),
            "ok");
  EXPECT_EQ(data.GeneratedAt, "2024-02-29T23:59:59.123456789+05:30");
  EXPECT_EQ(data.AnalysisPeriod.Since, "2024-01-01");
  EXPECT_EQ(data.AnalysisPeriod.Until, "x");
  EXPECT_EQ(data.AnalysisPeriod.CommitCount, 12);
  ASSERT_EQ(data.FileFrequencies.size(), 4u);
  // A repeated path replaces the whole earlier entry.
  const FileChangeStats& a = data.FileFrequencies.at("a.go");
  EXPECT_EQ(a.NormalizedFrequency, 0.25);
  EXPECT_EQ(a.ChangeCount, 0);
  EXPECT_EQ(a.LastModified, "");
  EXPECT_EQ(data.GetFileFrequency("b.go"), 0.0);
  EXPECT_EQ(data.GetFileFrequency("c.go"), 2.0);
  EXPECT_EQ(data.FileFrequencies.at("n.go").ChangeCount, 0);
  EXPECT_EQ(data.GetFileFrequency("A.go"), 0.0);
  EXPECT_EQ(data.GetFileFrequency("./a.go"), 0.0);

  ASSERT_EQ(readGit("null", &data), "ok");
  EXPECT_FALSE(data.HasFrequencyData());
  ASSERT_EQ(readGit(R"({"file_frequencies":{"a":{}},"file_frequencies":null,"generated_at":null})",
                    &data),
            "ok");
  EXPECT_FALSE(data.HasFrequencyData());
  EXPECT_EQ(data.GeneratedAt, "");
}

TEST(GitFrequencyRecordsTest, WrongTypesAnywhereMakeTheFileUnreadable) {
  const Case cases[] = {
      {R"({"file_frequencies":{"a":{"change_count":2.5}}})",
       "ERROR: type error at line 1, column 42: cannot read the number 2.5 as the integer field "
       "\"change_count\""},
      {R"({"file_frequencies":{"a":{"lines_added":1e2}}})",
       "ERROR: type error at line 1, column 41: cannot read the number 1e2 as the integer field "
       "\"lines_added\""},
      {R"({"file_frequencies":{"a":{"lines_deleted":9223372036854775808}}})",
       "ERROR: range error at line 1, column 43: number 9223372036854775808 is out of range for "
       "the 64-bit integer field \"lines_deleted\""},
      {R"({"file_frequencies":{"a":{"normalized_frequency":1e400}}})",
       "ERROR: range error at line 1, column 50: number 1e400 is out of range for the 64-bit float "
       "field \"normalized_frequency\""},
      {R"({"file_frequencies":{"a":{"normalized_frequency":"0.5"}}})",
       "ERROR: type error at line 1, column 50: cannot read a JSON string as the number field "
       "\"normalized_frequency\""},
      {R"({"analysis_period":{"commit_count":"3"}})",
       "ERROR: type error at line 1, column 36: cannot read a JSON string as the integer field "
       "\"commit_count\""},
      {R"({"analysis_period":{"since":1}})",
       "ERROR: type error at line 1, column 29: cannot read a JSON number as the string field "
       "\"since\""},
      {R"({"analysis_period":[]})",
       "ERROR: type error at line 1, column 20: cannot read a JSON array as the "
       "\"analysis_period\" object"},
      {R"({"file_frequencies":[]})",
       "ERROR: type error at line 1, column 21: cannot read a JSON array as the "
       "\"file_frequencies\" object"},
      {R"({"file_frequencies":{"a":1}})",
       "ERROR: type error at line 1, column 26: cannot read a JSON number as the change "
       "statistics of a file"},
      {R"({"generated_at":"2024-01-01T00:00:00"})",
       "ERROR: type error at line 1, column 17: \"generated_at\" value \"2024-01-01T00:00:00\" is "
       "not an RFC 3339 date-time"},
      {R"({"generated_at":5})",
       "ERROR: type error at line 1, column 17: cannot read a JSON number as the timestamp "
       "\"generated_at\""},
      {"[]",
       "ERROR: type error at line 1, column 1: cannot read a JSON array as the change-frequency "
       "object"},
      {"{} {}",
       "ERROR: syntax error at line 1, column 4: unexpected character '{' after the top-level "
       "value"},
  };
  for (const Case& c : cases) EXPECT_EQ(readGit(c.json), c.want) << c.json;
}

TEST(GitFrequencyRecordsTest, RFC3339Validation) {
  for (const char* good :
       {"2024-01-31T12:30:45Z", "2024-02-29T00:00:00+00:00", "2000-02-29T23:59:59.5-23:59",
        "1900-12-31T00:00:00.000000001Z", "0000-02-29T00:00:00Z"}) {
    EXPECT_TRUE(IsRFC3339(good)) << good;
  }
  for (const char* bad :
       {"2023-02-29T00:00:00Z",      "1900-02-29T00:00:00Z",      "2024-04-31T00:00:00Z",
        "2024-13-01T00:00:00Z",      "2024-00-01T00:00:00Z",      "2024-01-00T00:00:00Z",
        "2024-01-01T24:00:00Z",      "2024-01-01T00:60:00Z",      "2024-01-01T00:00:60Z",
        "2024-01-01t00:00:00Z",      "2024-01-01T00:00:00z",      "2024-01-01 00:00:00Z",
        "2024-01-01T00:00:00.Z",     "2024-01-01T00:00:00",       "2024-01-01T00:00:00+0100",
        "2024-01-01T00:00:00+24:00", "2024-01-01T00:00:00+01:60", "2024-1-01T00:00:00Z",
        "2024-01-01T00:00:00ZZ",     "+2024-01-01T00:00:00Z",     ""}) {
    EXPECT_FALSE(IsRFC3339(bad)) << bad;
  }
}

// A huge number or string in the input is shown in a message by its first 60 bytes (cut at a
// character boundary) and "...", so the fatal line stays short whatever the input holds.
TEST(RecordsTest, MessagesShowAtMostSixtyBytesOfInputText) {
  const std::string digits(100000, '9');
  EXPECT_EQ(readNodes(R"({"nodes":[{"properties":{"n":)" + digits + "}}]}"),
            "ERROR: failed to unmarshal nodes JSON: range error at line 1, column 30: number " +
                std::string(60, '9') + "... is out of range for a 64-bit float");
  EXPECT_EQ(readGit(R"({"file_frequencies":{"a":{"change_count":)" + digits + "}}}"),
            "ERROR: range error at line 1, column 42: number " + std::string(60, '9') +
                "... is out of range for the 64-bit integer field \"change_count\"");
  // The 60th byte is inside "é", which is left out whole.
  EXPECT_EQ(readGit(R"({"generated_at":")" + std::string(59, '2') + "\xC3\xA9" +
                    std::string(100000, '2') + "\"}"),
            "ERROR: type error at line 1, column 17: \"generated_at\" value \"" +
                std::string(59, '2') + "...\" is not an RFC 3339 date-time");
}

}  // namespace
}  // namespace corvane::graph
