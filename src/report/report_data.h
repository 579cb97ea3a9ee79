// The facts a report states, apart from the two forms that write them (the HTML page and the
// JSON document): the run manifest, the rankings side by side with their agreement, where the
// scores sit by directory and file, the diagnostics with their verdicts, and the attribution of
// PageRank scores to callers. Node references are graph node indices; the writers look the
// identifiers up in the graph.
#ifndef CORVANE_REPORT_REPORT_DATA_H_
#define CORVANE_REPORT_REPORT_DATA_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/algorithm.h"
#include "graph/graph.h"

namespace corvane::report {

using graph::NodeIndex;

// Run manifest ---------------------------------------------------------------------------------
struct InputFileInfo {
  std::string role;  // "nodes", "edges", "git", "config"
  std::string path;
  std::int64_t bytes = 0;
  std::string sha256;  // lower-case hex; empty when the file could not be read
};

struct SkippedEdge {
  std::string sourceId;
  std::string targetId;
  std::string missing;  // "source", "target" or "both"
};

struct EffectiveOptions {
  std::int64_t top = 25;
  std::int64_t repeats = 5;
  std::uint64_t seed = 1;
  double dampingFactor = 0.85;
  std::int64_t maxIterations = 100;
  double tolerance = 1e-6;
  double gitWeight = 0.3;
  bool useGitFrequency = false;  // blending on (configuration git.enabled and data present)
  std::string link;
  std::string whereScorer;  // the scorer the "where" section aggregates
};

struct Manifest {
  std::string version;
  std::vector<InputFileInfo> inputs;
  std::int64_t nodes = 0;
  std::int64_t edges = 0;
  std::vector<std::pair<std::string, std::int64_t>> edgesByType;  // by type name, byte order
  std::int64_t edgesSkipped = 0;
  std::vector<SkippedEdge> skippedExamples;  // at most ten
  bool gitGiven = false;
  bool gitLoaded = false;
  std::int64_t gitFiles = 0;
  EffectiveOptions options;
  std::vector<std::uint64_t> seeds;  // one per betweenness sample
  std::int64_t timeMs = 0;           // the only figure that differs between equal runs
};

// Rankings -------------------------------------------------------------------------------------
struct RankedNode {
  NodeIndex node = 0;
  double score = 0.0;
  std::int64_t rank = 0;  // competition rank: equal scores share the better rank
};

struct ScorerRanking {
  std::string name;       // "degree", "pagerank", ...
  std::string algorithm;  // "degree_centrality", ...
  bool ran = false;
  std::string reason;  // why it did not run
  algorithms::Scores scores;
  std::vector<std::int64_t> ranks;  // competition rank of every node (when it ran)
  std::vector<NodeIndex> order;     // every node, best first, equal scores by identifier
  std::vector<RankedNode> top;
  bool tieAtCutoff = false;      // nodes below the cut share the last listed score
  std::int64_t tiedBeyond = 0;   // how many such nodes were left out
  std::int64_t iterations = -1;  // PageRank's iterations (-1: not an iterative scorer)
};

struct ListedNode {
  NodeIndex node = 0;
  std::int64_t inTopK = 0;  // in how many scorers' top K it stands
  std::int64_t bestRank = 0;
  std::int64_t worstRank = 0;
};

struct PairAgreement {
  std::string a;
  std::string b;
  std::optional<double> kendallTauB;  // absent when one side has a single distinct score
  std::int64_t topKOverlap = 0;
  std::int64_t k = 0;
};

// Attribution ----------------------------------------------------------------------------------
struct Contribution {
  NodeIndex caller = 0;
  std::int64_t edges = 0;  // parallel edges count once each
  double amount = 0.0;     // damping * score(caller) / outdegree(caller) * edges
  double share = 0.0;      // of the node's PageRank score
};

struct Attribution {
  NodeIndex node = 0;
  std::int64_t rank = 0;
  double score = 0.0;             // PageRank without blending
  double teleport = 0.0;          // (1 - damping) / n
  std::int64_t callers = 0;       // distinct callers
  std::vector<Contribution> top;  // the largest, at most five
  double otherShare = 0.0;        // of the callers not listed
  std::optional<double> blended;  // the blended score, when blending is on
  double structural = 0.0;        // score * (1 - weight)
  double changePart = 0.0;        // frequency * weight
};

// The answer first ------------------------------------------------------------------------------
// The consensus of the scorers that ran: nodes ordered by the median of their competition ranks
// (the mean of the two middle ranks for an even count), ties by unblended PageRank's rank, then
// by identifier bytes.
struct CriticalNode {
  NodeIndex node = 0;
  std::int64_t rank = 0;  // 1-based place in the consensus order
  double medianRank = 0.0;
  std::int64_t inTopK = 0;  // in how many scorers' top K it stands
  std::int64_t bestRank = 0;
  std::int64_t callSites = 0;           // CALLS edges into it
  std::int64_t callerFiles = 0;         // distinct files those calls come from
  std::optional<Attribution> pagerank;  // its PageRank callers, when PageRank ran
  // Its neighbourhood over CALLS edges: distinct callers and callees, best consensus place
  // first, at most kNeighboursShown of each; the counts are of all of them.
  std::vector<NodeIndex> callers, callees;
  std::int64_t callerCount = 0, calleeCount = 0;
};

// Critical and changing often: unblended PageRank's rank percentile (1 for the first node, 1 -
// (rank
// - 1) / n) times the change frequency of the node's file.
struct Hotspot {
  NodeIndex node = 0;
  double percentile = 0.0;
  double frequency = 0.0;
  double score = 0.0;
};

struct HotspotFacts {
  bool available = false;          // change frequency loaded and PageRank ran
  std::vector<Hotspot> top;        // the largest scores, at most twenty
  std::vector<Hotspot> points;     // what the scatter draws (the nodes with a frequency, capped)
  std::int64_t withFrequency = 0;  // nodes whose file has a non-zero frequency
};

// Where ----------------------------------------------------------------------------------------
struct FileAggregate {
  std::string path;  // "" for nodes without a file path
  std::string directory;
  double sum = 0.0;
  double max = 0.0;
  std::int64_t nodes = 0;
  std::optional<double> changeFrequency;  // when change-frequency data was given
};

struct DirectoryAggregate {
  std::string path;
  double sum = 0.0;
  double max = 0.0;
  std::int64_t nodes = 0;
  std::int64_t files = 0;
  std::optional<double> changeFrequency;  // the largest of its files'
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

struct TreemapTile {
  Rect rect;
  std::int64_t file = -1;   // index into Where::files; -1 for a folded "other" tile
  std::int64_t folded = 0;  // files folded into an "other" tile
  double sum = 0.0;
  std::optional<double> changeFrequency;
};

struct TreemapGroup {
  std::int64_t directory = 0;  // index into Where::directories
  Rect rect;
  std::vector<TreemapTile> tiles;
};

struct Where {
  std::string scorer;
  std::vector<DirectoryAggregate> directories;  // by sum, largest first
  std::vector<FileAggregate> files;             // by sum, largest first
  double width = 960, height = 540;
  std::vector<TreemapGroup> groups;
  std::int64_t tilesDrawn = 0;
  std::int64_t filesFolded = 0;        // files drawn only inside an "other" tile
  std::int64_t directoriesFolded = 0;  // directories too small to draw
};

// Diagnostics ----------------------------------------------------------------------------------
enum class Verdict { kOk, kLook, kAct };
const char* VerdictName(Verdict v);

struct Diagnostic {
  std::string key;  // "dangling", "cycles", ...
  std::string title;
  Verdict verdict = Verdict::kOk;
  std::string finding;  // plain sentence(s)
  std::string fix;      // empty when there is nothing to do
};

struct DanglingFacts {
  std::int64_t count = 0;
  double share = 0.0;
  std::optional<double> leakedMass;  // 1 - sum of PageRank scores, when PageRank ran
  std::int64_t iterations = 0;
  std::int64_t iterationCap = 0;
};

struct CycleFacts {
  std::int64_t components = 0;
  std::int64_t largest = 0;
  std::int64_t cyclicComponents = 0;  // components with a cycle (size > 1 or a self-loop)
  bool acyclic = true;
};

struct SampleNode {
  NodeIndex node = 0;
  std::int64_t keptIn = 0;  // samples whose top K holds it
  std::int64_t bestRank = 0;
  std::int64_t worstRank = 0;
};

struct SamplingFacts {
  bool ran = false;
  bool exact = false;
  std::vector<std::uint64_t> seeds;
  double meanOverlap = 0.0;        // mean over pairs of samples of |topK ∩ topK| / K
  std::int64_t inEverySample = 0;  // nodes in the top K of every sample
  std::vector<SampleNode> nodes;   // every node in some sample's top K, by share then rank
};

struct JoinExample {
  std::string nodePath;
  std::string gitPath;
};

struct JoinCause {
  std::string cause;                  // "prefix", "dot_slash", "letter_case", "backslash"
  std::string detail;                 // the prefix, or a short description
  std::int64_t paths = 0;             // node file paths that would match after the correction
  std::vector<JoinExample> examples;  // at most three
};

struct JoinFacts {
  bool given = false;
  bool loaded = false;
  std::int64_t nodesMatched = 0;
  std::int64_t nodesUnmatched = 0;  // with a file path that has no entry
  std::int64_t nodesWithoutPath = 0;
  std::int64_t entries = 0;
  std::int64_t entriesUnused = 0;
  std::vector<std::string> unusedExamples;     // at most five
  std::vector<std::string> unmatchedExamples;  // node paths, at most five
  std::vector<JoinCause> causes;
};

struct HubNode {
  NodeIndex node = 0;
  std::int64_t inDegree = 0;
};

struct HubFacts {
  double threshold = 0.0;
  double meanInDegree = 0.0;
  std::vector<HubNode> hubs;  // at most twenty, largest first
  std::int64_t count = 0;
};

// Whether change frequency decides the blended order: compared on PageRank, the spreads (max -
// min over all nodes) of its two terms score x (1 - w) and frequency x w, and Kendall's tau-b
// between the blended scores and the frequencies alone.
struct BlendingFacts {
  bool on = false;
  double weight = 0.0;
  double structuralSpread = 0.0;
  double frequencySpread = 0.0;
  std::optional<double> kendallTauB;
  std::optional<double> balancedWeight;  // the weight that makes the two spreads equal
  bool frequencyDecides = false;
};

struct Diagnostics {
  BlendingFacts blending;
  DanglingFacts dangling;
  CycleFacts cycles;
  SamplingFacts sampling;
  JoinFacts join;
  HubFacts hubs;
  std::vector<Diagnostic> verdicts;  // in page order
};

// What changed since a baseline (a previous -json output) ----------------------------------------
struct GraphShape {
  std::int64_t nodes = 0;
  std::int64_t edges = 0;
  double danglingShare = 0.0;
  std::int64_t largestCycle = 0;  // nodes in the largest strongly connected component
};

struct RankMove {
  std::string id;
  std::int64_t before = 0;  // 0: not among the baseline's listed places
  std::int64_t after = 0;   // 0: not among this run's listed places
};

struct RankChanges {
  std::vector<RankMove> rose, fell;     // by five places or more, both places listed
  std::vector<RankMove> entered, left;  // of the top kCompareTop
};

struct Comparison {
  std::string path;
  std::string problem;  // why nothing was compared; empty when compared
  std::string baselineVersion;
  GraphShape before, after;
  RankChanges consensus, pagerank;
  std::vector<std::string> newNodes;      // top nodes of this run the baseline's graph lacked
  std::vector<std::string> removedNodes;  // the baseline's top nodes this graph lacks
  std::int64_t common = 0;                // listed nodes both runs know
};

// The whole report ----------------------------------------------------------------------------
struct Report {
  Manifest manifest;
  std::vector<ScorerRanking> rankings;  // the five scorers, in a fixed order
  std::vector<ListedNode> listed;       // every node in some top K
  std::vector<PairAgreement> agreement;
  Where where;
  Diagnostics diagnostics;
  std::vector<Attribution> attribution;
  std::vector<std::int64_t> consensusRanks;  // every node's place in the consensus order
  std::vector<CriticalNode> critical;        // the consensus's first twenty
  HotspotFacts hotspots;
  std::optional<Comparison> comparison;  // when -baseline was given
  std::vector<std::int64_t> lines;       // properties.line per node (0 when absent), for links
};

}  // namespace corvane::report

#endif  // CORVANE_REPORT_REPORT_DATA_H_
