// corvane's command line: its sixteen flags bound to the members of Flags, in registration
// order, and its usage text. The syntax and the error lines come from the shared parser.
#include "cli/flags.h"

#include <array>

namespace corvane::cli {

// Parsing writes only through the table's pointers, so a flag that is not given keeps the value
// its member already had. The caller must therefore pass a fresh Flags to get the defaults.
ParseOutcome ParseFlags(std::span<const std::string> args, Flags& flags) {
  // The pointer type in each row picks the flag's syntax: topK is an std::int64_t, so -top takes
  // integers, while the bool behind -verbose needs no value. The size is part of the type: a
  // seventeenth row does not compile until it is raised, and removing a row without lowering it
  // leaves an entry with an empty name and a null target.
  const std::array<FlagBinding, 16> table{{
      {"nodes", &flags.nodesFile},
      {"edges", &flags.edgesFile},
      {"git", &flags.gitFile},
      {"config", &flags.configFile},
      {"algorithm", &flags.algorithm},
      {"top", &flags.topK},
      {"verbose", &flags.verbose},
      {"version", &flags.showVersion},
      {"damping", &flags.dampingFactor},
      {"max-iter", &flags.maxIter},
      {"tolerance", &flags.tolerance},
      {"use-git", &flags.useGit},
      {"git-weight", &flags.gitWeight},
      {"info", &flags.showInfo},
      {"list", &flags.listAlgos},
      {"generate-config", &flags.generateConfig},
  }};
  return ParseFlagList(args, table);
}

// The defaults shown here are literals, not built from the constants in flags.h, so a changed
// default must be edited in both places.
std::string UsageText(std::string_view argv0) {
  std::string name(argv0);
  std::string text;
  text += "corvane: High-performance criticality scoring for code analysis\n\n";
  text += "Usage: " + name + " [options]\n\n";
  // The uneven gaps before the descriptions are part of the expected output; the tests compare
  // them exactly, so realigning the columns fails.
  text +=
      "REQUIRED:\n"
      "  -nodes string    Path to nodes.json file\n"
      "  -edges string    Path to edges.json file\n"
      "\n"
      "ALGORITHM:\n"
      "  -algorithm string    Algorithm: degree|pagerank|composite|betweenness|eigenvector "
      "(default \"degree\")\n"
      "  -top int            Number of top nodes to return (default 50)\n"
      "\n"
      "GIT INTEGRATION:\n"
      "  -git string         Path to git frequency JSON file (optional)\n"
      "  -use-git           Use git frequency data in scoring\n"
      "  -git-weight float  Weight for git frequency 0.0-1.0 (default 0.3)\n"
      "\n"
      "PAGERANK OPTIONS:\n"
      "  -damping float     PageRank damping factor 0.1-0.99 (default 0.85)\n"
      "  -max-iter int      Maximum PageRank iterations (default 100)\n"
      "  -tolerance float   PageRank convergence tolerance (default 1e-06)\n"
      "\n"
      "OUTPUT:\n"
      "  -verbose          Enable verbose output\n"
      "  -info             Show algorithm information and exit\n"
      "  -list             List available algorithms and exit\n"
      "  -version          Show version information and exit\n"
      "\n"
      "EXAMPLES:\n"
      "  # Basic degree centrality\n";
  text += "  " + name + " -nodes nodes.json -edges edges.json\n\n";
  text += "  # PageRank with git frequency\n";
  text += "  " + name +
          " -nodes nodes.json -edges edges.json -git git_log.json -algorithm pagerank -use-git\n\n";
  text += "  # Composite scoring with custom parameters\n";
  // The second newline of this last example gives the text its closing empty line.
  text +=
      "  " + name + " -nodes nodes.json -edges edges.json -algorithm composite -git-weight 0.5\n\n";
  return text;
}

}  // namespace corvane::cli
