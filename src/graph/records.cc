// Record readers for the nodes, edges and change-frequency files, driven by the JSON tokenizer
// in one pass. Nothing is collected first: each node goes into the graph as soon as its object
// ends, and each edge is resolved to two node indices and an interned type, so no per-edge
// string is ever kept. (The one exception: edges read beside the nodes, on another thread, wait
// in an EdgeBuffer, their texts interned, until the nodes are complete.) A failed read therefore
// leaves a partly filled graph, which the loader drops.
//
// Two rule sets apply. Node, wrapper and change-frequency records match keys exactly or without
// regard to letter case, skip unknown keys (their values are only checked for syntax), let a
// repeated key be read again (later wins), leave a field alone on null, and fail on a value of
// the wrong JSON type; integer fields take only integral numbers within the 64-bit range.
// An edge element is instead read as a generic map: exact keys, only string values count, and
// every value, nested ones included, is converted (numbers as floats, so 1e400 anywhere in an
// edge is an error). A node's "properties" must be an object (or null); its values are
// converted the same way, then dropped, because nothing reads them.
//
// Reading continues after a content error so that a syntax error later in the input still takes
// precedence, as it must; the first content error is the one reported.
#include "graph/records.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace corvane::graph {
namespace {

using base::Error;
using base::JsonEvent;
using base::JsonReader;

// Keys select a field by exact match or, failing that, by case-insensitive match. Every field
// key is lower-case ASCII, so it is enough to fold the candidate: ASCII letters to lower case,
// and the two non-ASCII letters whose simple case folding is ASCII, U+017F (long s) to 's' and
// U+212A (Kelvin sign) to 'k'. Any other non-ASCII character matches no field.
bool keyMatches(std::string_view key, std::string_view field) {
  if (key == field) return true;
  std::size_t j = 0;
  for (std::size_t i = 0; i < key.size();) {
    auto c = static_cast<unsigned char>(key[i]);
    char folded;
    if (c < 0x80) {
      folded = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
      i += 1;
    } else if (c == 0xC5 && i + 1 < key.size() && static_cast<unsigned char>(key[i + 1]) == 0xBF) {
      folded = 's';
      i += 2;
    } else if (c == 0xE2 && i + 2 < key.size() && static_cast<unsigned char>(key[i + 1]) == 0x84 &&
               static_cast<unsigned char>(key[i + 2]) == 0xAA) {
      folded = 'k';
      i += 3;
    } else {
      return false;
    }
    if (j == field.size() || folded != field[j]) return false;
    ++j;
  }
  return j == field.size();
}

template <std::size_t N>
int fieldIndex(std::string_view key, const std::array<std::string_view, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    if (key == fields[i]) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (keyMatches(key, fields[i])) return static_cast<int>(i);
  }
  return -1;
}

// Input text quoted in a message: at most kShownBytes bytes, cut at a character boundary and
// marked with "...", so one huge number or string in the input never makes a huge message.
constexpr std::size_t kShownBytes = 60;
std::string shown(std::string_view text) {
  if (text.size() <= kShownBytes) return std::string(text);
  std::size_t cut = kShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(kHex[(c >> 4) & 15]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

constexpr std::array<std::string_view, 5> kNodeFields = {"id", "type", "name", "file_path",
                                                         "properties"};
constexpr std::array<std::string_view, 3> kGitFields = {"generated_at", "analysis_period",
                                                        "file_frequencies"};
constexpr std::array<std::string_view, 3> kPeriodFields = {"since", "until", "commit_count"};
constexpr std::array<std::string_view, 5> kStatsFields = {
    "change_count", "normalized_frequency", "last_modified", "lines_added", "lines_deleted"};

// Edge keys whose string values are kept, in the order of the slots below.
enum EdgeSlot { kSourceId, kSrc, kSource, kTargetId, kDst, kTarget, kType, kEdgeSlots };

int edgeSlot(std::string_view key) {
  switch (key.size()) {
    case 3:
      if (key == "src") return kSrc;
      if (key == "dst") return kDst;
      break;
    case 4:
      if (key == "type") return kType;
      break;
    case 6:
      if (key == "source") return kSource;
      if (key == "target") return kTarget;
      break;
    case 9:
      if (key == "source_id") return kSourceId;
      if (key == "target_id") return kTargetId;
      break;
    default:
      break;
  }
  return -1;
}

class RecordReader {
 public:
  explicit RecordReader(JsonReader& reader, const DeferredEdges* deferred = nullptr)
      : r_(reader), deferred_(deferred) {}

  Error readNodesFile(Graph& graph);
  Error readEdgesFile(Graph& graph, std::int64_t& skipped);
  base::Result<GitFrequencyData> readGitFile();

 private:
  // Notes a content error at the last event; only the first one is kept.
  void typeError(const std::string& what) {
    if (!content_) content_ = Error::New("type error at " + r_.EventPosition() + ": " + what);
  }
  void rangeError(const std::string& what) {
    if (!content_) content_ = Error::New("range error at " + r_.EventPosition() + ": " + what);
  }
  static std::string kind(JsonEvent event) { return base::JsonKindName(event); }

  // Consumes the rest of the value whose first event is `first`. With `convert`, every number
  // in it is converted as a float. False on a syntax error.
  bool skipRest(JsonEvent first, bool convert);
  void checkFloat();

  bool readString(JsonEvent event, std::string& field, std::string_view name);
  bool readInt(JsonEvent event, std::int64_t& field, std::string_view name);
  bool readFloat(JsonEvent event, double& field, std::string_view name);

  bool readNode(JsonEvent first, Graph& graph);
  bool readNodeList(Graph& graph);
  bool readEdge(JsonEvent first, Graph& graph, std::int64_t& skipped);
  // Whether an edge read while the nodes are loading still goes to the buffer; false with
  // cancelled_ set when the nodes failed.
  bool stillDeferred(Graph& graph, std::int64_t& skipped);
  // The error that ends the edges file early: the reader's, or the cancellation.
  Error stopped() const {
    return cancelled_ ? Error::New("cancelled: the nodes file failed") : r_.error();
  }
  bool readEdgeList(Graph& graph, std::int64_t& skipped);
  bool readPeriod(AnalysisPeriod& period);
  bool readStats(FileChangeStats& stats);
  bool readFrequencies(GitFrequencyData& data);

  JsonReader& r_;
  Error content_;

  // While set, edges go to deferred_->Buffer; cleared once they moved into the graph.
  const DeferredEdges* deferred_;
  bool cancelled_ = false;
  std::uint32_t sinceGateCheck_ = 0;

  // Per-edge string slots, reused from edge to edge so that no edge allocates.
  struct Slot {
    bool isString = false;
    std::string_view view;
    std::string own;
  };
  std::array<Slot, kEdgeSlots> slots_;
  std::string lastType_;
  TypeIndex lastTypeIndex_ = 0;
  bool haveType_ = false;
};

bool RecordReader::skipRest(JsonEvent first, bool convert) {
  switch (first) {
    case JsonEvent::kError:
      return false;
    case JsonEvent::kNumber:
      if (convert) checkFloat();
      return true;
    case JsonEvent::kBeginObject:
    case JsonEvent::kBeginArray:
      break;
    default:
      return true;
  }
  std::size_t depth = 1;
  while (depth > 0) {
    switch (r_.Next()) {
      case JsonEvent::kBeginObject:
      case JsonEvent::kBeginArray:
        ++depth;
        break;
      case JsonEvent::kEndObject:
      case JsonEvent::kEndArray:
        --depth;
        break;
      case JsonEvent::kNumber:
        if (convert) checkFloat();
        break;
      case JsonEvent::kError:
        return false;
      default:
        break;
    }
  }
  return true;
}

void RecordReader::checkFloat() {
  // Only overflow fails, and a number written without an exponent in at most 300 characters is
  // below 1e300: the common short numbers need no conversion.
  std::string_view text = r_.Text();
  if (text.size() <= 300 &&
      std::none_of(text.begin(), text.end(), [](char c) { return c == 'e' || c == 'E'; })) {
    return;
  }
  double value = 0;
  if (!base::ParseJsonFloat(r_.Text(), value)) {
    rangeError("number " + shown(r_.Text()) + " is out of range for a 64-bit float");
  }
}

bool RecordReader::readString(JsonEvent event, std::string& field, std::string_view name) {
  switch (event) {
    case JsonEvent::kString:
      field.assign(r_.Text());
      return true;
    case JsonEvent::kNull:
      return true;
    case JsonEvent::kError:
      return false;
    default:
      typeError("cannot read a JSON " + kind(event) + " as the string field \"" +
                std::string(name) + "\"");
      return skipRest(event, false);
  }
}

bool RecordReader::readInt(JsonEvent event, std::int64_t& field, std::string_view name) {
  switch (event) {
    case JsonEvent::kNumber: {
      std::int64_t value = 0;
      switch (base::ParseJsonInt64(r_.Text(), value)) {
        case base::JsonIntStatus::kOk:
          field = value;
          break;
        case base::JsonIntStatus::kNotInteger:
          typeError("cannot read the number " + shown(r_.Text()) + " as the integer field \"" +
                    std::string(name) + "\"");
          break;
        case base::JsonIntStatus::kOutOfRange:
          rangeError("number " + shown(r_.Text()) +
                     " is out of range for the 64-bit integer field \"" + std::string(name) + "\"");
          break;
      }
      return true;
    }
    case JsonEvent::kNull:
      return true;
    case JsonEvent::kError:
      return false;
    default:
      typeError("cannot read a JSON " + kind(event) + " as the integer field \"" +
                std::string(name) + "\"");
      return skipRest(event, false);
  }
}

bool RecordReader::readFloat(JsonEvent event, double& field, std::string_view name) {
  switch (event) {
    case JsonEvent::kNumber: {
      double value = 0;
      if (base::ParseJsonFloat(r_.Text(), value)) {
        field = value;
      } else {
        rangeError("number " + shown(r_.Text()) + " is out of range for the 64-bit float field \"" +
                   std::string(name) + "\"");
      }
      return true;
    }
    case JsonEvent::kNull:
      return true;
    case JsonEvent::kError:
      return false;
    default:
      typeError("cannot read a JSON " + kind(event) + " as the number field \"" +
                std::string(name) + "\"");
      return skipRest(event, false);
  }
}

// ---- Nodes ----------------------------------------------------------------------------------

bool RecordReader::readNode(JsonEvent first, Graph& graph) {
  if (first == JsonEvent::kNull) {
    graph.AddNode(Node{});
    return true;
  }
  if (first != JsonEvent::kBeginObject) {
    if (first != JsonEvent::kError) typeError("cannot read a JSON " + kind(first) + " as a node");
    return skipRest(first, false);
  }
  Node node;
  for (;;) {
    JsonEvent event = r_.Next();
    if (event == JsonEvent::kEndObject) break;
    if (event == JsonEvent::kError) return false;
    int field = fieldIndex(r_.Text(), kNodeFields);
    event = r_.Next();
    bool ok = true;
    switch (field) {
      case 0:
        ok = readString(event, node.ID, "id");
        break;
      case 1:
        ok = readString(event, node.Type, "type");
        break;
      case 2:
        ok = readString(event, node.Name, "name");
        break;
      case 3:
        ok = readString(event, node.FilePath, "file_path");
        break;
      case 4:
        if (event == JsonEvent::kBeginObject) {
          ok = skipRest(event, true);
        } else if (event != JsonEvent::kNull && event != JsonEvent::kError) {
          typeError("cannot read a JSON " + kind(event) + " as the \"properties\" object");
          ok = skipRest(event, false);
        } else {
          ok = event != JsonEvent::kError;
        }
        break;
      default:
        ok = skipRest(event, false);
        break;
    }
    if (!ok) return false;
  }
  graph.AddNode(std::move(node));
  return true;
}

bool RecordReader::readNodeList(Graph& graph) {
  for (;;) {
    JsonEvent event = r_.Next();
    if (event == JsonEvent::kEndArray) return true;
    if (!readNode(event, graph)) return false;
  }
}

Error RecordReader::readNodesFile(Graph& graph) {
  JsonEvent event = r_.Next();
  switch (event) {
    case JsonEvent::kError:
      return r_.error();
    case JsonEvent::kNull:
      break;
    case JsonEvent::kBeginArray: {
      std::string position = r_.EventPosition();
      if (!readNodeList(graph)) return r_.error();
      if (content_) {
        content_ = Error::New("type error at " + position +
                              ": cannot read a JSON array as the nodes wrapper object");
      }
      break;
    }
    case JsonEvent::kBeginObject: {
      bool seenList = false;
      for (;;) {
        event = r_.Next();
        if (event == JsonEvent::kEndObject) break;
        if (event == JsonEvent::kError) return r_.error();
        bool isList = keyMatches(r_.Text(), "nodes");
        event = r_.Next();
        bool ok = true;
        if (!isList) {
          ok = skipRest(event, false);
        } else {
          // A repeated "nodes" key replaces the earlier list, a null one included.
          if (seenList) graph = Graph();
          seenList = true;
          if (event == JsonEvent::kBeginArray) {
            ok = readNodeList(graph);
          } else if (event != JsonEvent::kNull && event != JsonEvent::kError) {
            typeError("cannot read a JSON " + kind(event) + " as the \"nodes\" list");
            ok = skipRest(event, false);
          } else {
            ok = event != JsonEvent::kError;
          }
        }
        if (!ok) return r_.error();
      }
      break;
    }
    default:
      typeError("cannot read a JSON " + kind(event) + " as the nodes wrapper object");
      break;
  }
  if (r_.Next() == JsonEvent::kError) return r_.error();
  return content_;
}

// ---- Edges ----------------------------------------------------------------------------------

bool RecordReader::readEdge(JsonEvent first, Graph& graph, std::int64_t& skipped) {
  for (Slot& slot : slots_) slot.isString = false;
  if (first == JsonEvent::kBeginObject) {
    for (;;) {
      JsonEvent event = r_.Next();
      if (event == JsonEvent::kEndObject) break;
      if (event == JsonEvent::kError) return false;
      int slot = edgeSlot(r_.Text());
      event = r_.Next();
      if (event == JsonEvent::kString) {
        if (slot < 0) continue;
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        s.isString = true;
        if (r_.TextIsStable()) {
          s.view = r_.Text();
        } else {
          s.own.assign(r_.Text());
          s.view = s.own;
        }
        continue;
      }
      // The last value of a key counts, so a later non-string value hides an earlier string.
      if (slot >= 0) slots_[static_cast<std::size_t>(slot)].isString = false;
      if (!skipRest(event, true)) return false;
    }
  } else if (first != JsonEvent::kNull) {
    if (first != JsonEvent::kError) {
      typeError("cannot read a JSON " + kind(first) + " as an edge object");
    }
    return skipRest(first, false);
  }

  auto pick = [this](int a, int b, int c) -> std::string_view {
    for (int i : {a, b, c}) {
      const Slot& s = slots_[static_cast<std::size_t>(i)];
      if (s.isString) return s.view;
    }
    return {};
  };
  std::string_view sourceId = pick(kSourceId, kSrc, kSource);
  std::string_view targetId = pick(kTargetId, kDst, kTarget);
  std::string_view type = slots_[kType].isString ? slots_[kType].view : std::string_view();
  if (deferred_ != nullptr && stillDeferred(graph, skipped)) {
    deferred_->Buffer->Add(sourceId, targetId, type);
    return true;
  }
  if (cancelled_) return false;
  auto [source, target] = graph.FindNodes(sourceId, targetId);
  if (!source || !target) {
    ++skipped;
    return true;
  }
  if (!haveType_ || type != lastType_) {
    lastTypeIndex_ = graph.InternEdgeType(type);
    lastType_.assign(type);
    haveType_ = true;
  }
  graph.AddEdge(*source, *target, lastTypeIndex_);
  return true;
}

bool RecordReader::stillDeferred(Graph& graph, std::int64_t& skipped) {
  // The gate and the buffer's size are looked at every so many edges: often enough to stop soon
  // after the nodes failed, seldom enough to cost nothing. Edges go on into the buffer even once
  // the nodes are complete: interning a text in the buffer's compact table costs less than
  // looking it up among the node records, and each distinct text is looked up there only once,
  // when the buffer is moved. Only a full buffer is moved in early (after waiting for the nodes
  // if need be), so that its memory stays bounded; the edges after it go straight in.
  constexpr std::uint32_t kGateCheckEvery = 64;
  if (++sinceGateCheck_ < kGateCheckEvery) return true;
  sinceGateCheck_ = 0;
  bool full = deferred_->Buffer->MemoryBytes() >= deferred_->MemoryLimit;
  NodesGate::State state = full ? deferred_->Gate->Wait() : deferred_->Gate->Poll();
  if (state == NodesGate::State::kLoading || (state == NodesGate::State::kReady && !full)) {
    return true;
  }
  if (state == NodesGate::State::kReady) {
    deferred_->Buffer->MoveInto(graph, skipped);
  } else {
    cancelled_ = true;
  }
  deferred_ = nullptr;
  return false;
}

bool RecordReader::readEdgeList(Graph& graph, std::int64_t& skipped) {
  for (;;) {
    JsonEvent event = r_.Next();
    if (event == JsonEvent::kEndArray) return true;
    if (!readEdge(event, graph, skipped)) return false;
  }
}

Error RecordReader::readEdgesFile(Graph& graph, std::int64_t& skipped) {
  skipped = 0;
  JsonEvent event = r_.Next();
  switch (event) {
    case JsonEvent::kError:
      return r_.error();
    case JsonEvent::kNull:
      break;
    case JsonEvent::kBeginArray: {
      std::string position = r_.EventPosition();
      if (!readEdgeList(graph, skipped)) return stopped();
      if (content_) {
        content_ = Error::New("type error at " + position +
                              ": cannot read a JSON array as the edges wrapper object");
      }
      break;
    }
    case JsonEvent::kBeginObject: {
      bool seenList = false;
      for (;;) {
        event = r_.Next();
        if (event == JsonEvent::kEndObject) break;
        if (event == JsonEvent::kError) return r_.error();
        bool isList = keyMatches(r_.Text(), "edges");
        bool isGeneratedAt = !isList && keyMatches(r_.Text(), "generated_at");
        event = r_.Next();
        bool ok = true;
        if (isList) {
          // A repeated "edges" key replaces the earlier list, a null one included.
          if (seenList) {
            if (deferred_ != nullptr) {
              deferred_->Buffer->ClearEdges();
            } else {
              graph.ClearEdges();
            }
            skipped = 0;
          }
          seenList = true;
          if (event == JsonEvent::kBeginArray) {
            ok = readEdgeList(graph, skipped);
          } else if (event != JsonEvent::kNull && event != JsonEvent::kError) {
            typeError("cannot read a JSON " + kind(event) + " as the \"edges\" list");
            ok = skipRest(event, false);
          } else {
            ok = event != JsonEvent::kError;
          }
        } else if (isGeneratedAt) {
          std::string ignored;
          ok = readString(event, ignored, "generated_at");
        } else {
          ok = skipRest(event, false);
        }
        if (!ok) return stopped();
      }
      break;
    }
    default:
      typeError("cannot read a JSON " + kind(event) + " as the edges wrapper object");
      break;
  }
  if (r_.Next() == JsonEvent::kError) return r_.error();
  return content_;
}

// ---- Change frequency -----------------------------------------------------------------------

bool RecordReader::readPeriod(AnalysisPeriod& period) {
  for (;;) {
    JsonEvent event = r_.Next();
    if (event == JsonEvent::kEndObject) return true;
    if (event == JsonEvent::kError) return false;
    int field = fieldIndex(r_.Text(), kPeriodFields);
    event = r_.Next();
    bool ok = true;
    switch (field) {
      case 0:
        ok = readString(event, period.Since, "since");
        break;
      case 1:
        ok = readString(event, period.Until, "until");
        break;
      case 2:
        ok = readInt(event, period.CommitCount, "commit_count");
        break;
      default:
        ok = skipRest(event, false);
        break;
    }
    if (!ok) return false;
  }
}

bool RecordReader::readStats(FileChangeStats& stats) {
  for (;;) {
    JsonEvent event = r_.Next();
    if (event == JsonEvent::kEndObject) return true;
    if (event == JsonEvent::kError) return false;
    int field = fieldIndex(r_.Text(), kStatsFields);
    event = r_.Next();
    bool ok = true;
    switch (field) {
      case 0:
        ok = readInt(event, stats.ChangeCount, "change_count");
        break;
      case 1:
        ok = readFloat(event, stats.NormalizedFrequency, "normalized_frequency");
        break;
      case 2:
        ok = readString(event, stats.LastModified, "last_modified");
        break;
      case 3:
        ok = readInt(event, stats.LinesAdded, "lines_added");
        break;
      case 4:
        ok = readInt(event, stats.LinesDeleted, "lines_deleted");
        break;
      default:
        ok = skipRest(event, false);
        break;
    }
    if (!ok) return false;
  }
}

// One "file_frequencies" object: each path's entry is read afresh, so a repeated path replaces
// the earlier entry as a whole; entries of an earlier "file_frequencies" object stay unless
// replaced.
bool RecordReader::readFrequencies(GitFrequencyData& data) {
  for (;;) {
    JsonEvent event = r_.Next();
    if (event == JsonEvent::kEndObject) return true;
    if (event == JsonEvent::kError) return false;
    std::string path(r_.Text());
    event = r_.Next();
    if (event == JsonEvent::kBeginObject) {
      FileChangeStats stats;
      if (!readStats(stats)) return false;
      data.FileFrequencies.insert_or_assign(std::move(path), stats);
    } else if (event == JsonEvent::kNull) {
      data.FileFrequencies.insert_or_assign(std::move(path), FileChangeStats{});
    } else {
      if (event != JsonEvent::kError) {
        typeError("cannot read a JSON " + kind(event) + " as the change statistics of a file");
      }
      if (!skipRest(event, false)) return false;
    }
  }
}

base::Result<GitFrequencyData> RecordReader::readGitFile() {
  GitFrequencyData data;
  JsonEvent event = r_.Next();
  switch (event) {
    case JsonEvent::kError:
      return r_.error();
    case JsonEvent::kNull:
      break;
    case JsonEvent::kBeginObject:
      for (;;) {
        event = r_.Next();
        if (event == JsonEvent::kEndObject) break;
        if (event == JsonEvent::kError) return r_.error();
        int field = fieldIndex(r_.Text(), kGitFields);
        event = r_.Next();
        bool ok = true;
        switch (field) {
          case 0:
            if (event == JsonEvent::kString) {
              if (IsRFC3339(r_.Text())) {
                data.GeneratedAt.assign(r_.Text());
              } else {
                typeError("\"generated_at\" value " + quote(shown(r_.Text())) +
                          " is not an RFC 3339 date-time");
              }
            } else if (event != JsonEvent::kNull && event != JsonEvent::kError) {
              typeError("cannot read a JSON " + kind(event) + " as the timestamp \"generated_at\"");
              ok = skipRest(event, false);
            } else {
              ok = event != JsonEvent::kError;
            }
            break;
          case 1:
            if (event == JsonEvent::kBeginObject) {
              ok = readPeriod(data.AnalysisPeriod);  // a repeated object merges field by field
            } else if (event != JsonEvent::kNull && event != JsonEvent::kError) {
              typeError("cannot read a JSON " + kind(event) + " as the \"analysis_period\" object");
              ok = skipRest(event, false);
            } else {
              ok = event != JsonEvent::kError;
            }
            break;
          case 2:
            if (event == JsonEvent::kBeginObject) {
              ok = readFrequencies(data);
            } else if (event == JsonEvent::kNull) {
              data.FileFrequencies.clear();  // null empties the map
            } else if (event != JsonEvent::kError) {
              typeError("cannot read a JSON " + kind(event) +
                        " as the \"file_frequencies\" object");
              ok = skipRest(event, false);
            } else {
              ok = false;
            }
            break;
          default:
            ok = skipRest(event, false);
            break;
        }
        if (!ok) return r_.error();
      }
      break;
    default:
      typeError("cannot read a JSON " + kind(event) + " as the change-frequency object");
      if (!skipRest(event, false)) return r_.error();
      break;
  }
  if (r_.Next() == JsonEvent::kError) return r_.error();
  if (content_) return content_;
  return data;
}

bool twoDigits(std::string_view s, std::size_t pos, int& out) {
  if (pos + 2 > s.size()) return false;
  char a = s[pos];
  char b = s[pos + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  out = (a - '0') * 10 + (b - '0');
  return true;
}

}  // namespace

bool IsRFC3339(std::string_view s) {
  int y1 = 0, y2 = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (s.size() < 20 || !twoDigits(s, 0, y1) || !twoDigits(s, 2, y2) || s[4] != '-' ||
      !twoDigits(s, 5, month) || s[7] != '-' || !twoDigits(s, 8, day) || s[10] != 'T' ||
      !twoDigits(s, 11, hour) || s[13] != ':' || !twoDigits(s, 14, minute) || s[16] != ':' ||
      !twoDigits(s, 17, second)) {
    return false;
  }
  int year = y1 * 100 + y2;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return false;
  int daysInMonth = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day < 1 || day > daysInMonth || hour > 23 || minute > 59 || second > 59) return false;
  std::size_t i = 19;
  if (s[i] == '.') {
    std::size_t digits = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == digits) return false;
  }
  if (i >= s.size()) return false;
  if (s[i] == 'Z') return i + 1 == s.size();
  if (s[i] != '+' && s[i] != '-') return false;
  int zoneHour = 0, zoneMinute = 0;
  return s.size() - i == 6 && twoDigits(s, i + 1, zoneHour) && s[i + 3] == ':' &&
         twoDigits(s, i + 4, zoneMinute) && zoneHour <= 23 && zoneMinute <= 59;
}

Error ReadNodesJSON(JsonReader& reader, Graph& graph) {
  Error err = RecordReader(reader).readNodesFile(graph);
  if (err) return Error::Wrap("failed to unmarshal nodes JSON: ", std::move(err));
  return {};
}

Error ReadEdgesJSON(JsonReader& reader, Graph& graph, std::int64_t& skipped,
                    const DeferredEdges& deferred) {
  Error err = RecordReader(reader, deferred.Gate != nullptr ? &deferred : nullptr)
                  .readEdgesFile(graph, skipped);
  if (err) return Error::Wrap("failed to unmarshal edges JSON: ", std::move(err));
  return {};
}

Error ReadEdgesJSON(JsonReader& reader, Graph& graph, std::int64_t& skipped) {
  return ReadEdgesJSON(reader, graph, skipped, DeferredEdges{});
}

base::Result<GitFrequencyData> ReadGitFrequencyJSON(JsonReader& reader) {
  return RecordReader(reader).readGitFile();
}

}  // namespace corvane::graph
