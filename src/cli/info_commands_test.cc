/*
 * Compares the whole text of the two formatters with literal strings, so a changed label, blank
 * line or number format fails here. Both tests start from one hand-made descriptor whose values
 * are picked for their formatting. The second test empties its lists to see what the blocks look
 * like without edges or parameters.
 */
#include "cli/info_commands.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::cli {
namespace {

// Returns a new descriptor on each call, so a test can change its copy. The three parameters cover
// a lower bound alone, an upper bound alone and both together.
algorithms::AlgorithmInfo sampleInfo() {
  algorithms::AlgorithmInfo info;
  info.Name = "sample";
  info.Description = "d";
  info.Complexity = "c";
  info.InputEdges = {"CALLS", "IMPORTS"};
  info.OutputRange = {-0.25, std::numeric_limits<double>::infinity()};
  info.Normalization = "n";
  info.Version = "1";
  info.Parameters = {
      {.Name = "only_min",
       .Type = "float",
       .Default = 1e6,
       .Description = "x",
       .MinValue = 0.0,
       .MaxValue = std::nullopt},
      {.Name = "only_max",
       .Type = "integer",
       .Default = std::int64_t{-3},
       .Description = "y",
       .MinValue = std::nullopt,
       .MaxValue = 2.0},
      {.Name = "both",
       .Type = "float",
       .Default = 0.0005,
       .Description = "z",
       .MinValue = 0.0625,
       .MaxValue = 0.0135},
  };
  return info;
}

// A missing bound drops the whole Range line. Bounds print in the order given, rounded to three
// decimals: 0.0625 is an exact tie and goes to the even digit, 0.062, while 0.0135 is stored
// slightly low and gives 0.013. The output range has one decimal, so the tie -0.25 becomes -0.2.
TEST(InfoFormatTest, RangeLineOnlyWithBothBounds) {
  EXPECT_EQ(FormatAlgorithmInfo(sampleInfo()),
            "Algorithm: sample\n"
            "Description: d\n"
            "Computational Complexity: c\n"
            "Input Edge Types: [CALLS IMPORTS]\n"
            "Output Range: [-0.2, +Inf]\n"
            "Normalization: n\n"
            "Version: 1\n"
            "\n"
            "Configurable Parameters:\n"
            "  -only_min (float)\n"
            "    Default: 1e+06\n"
            "    Description: x\n"
            "\n"
            "  -only_max (integer)\n"
            "    Default: -3\n"
            "    Description: y\n"
            "\n"
            "  -both (float)\n"
            "    Default: 0.0005\n"
            "    Description: z\n"
            "    Range: [0.062, 0.013]\n"
            "\n");
}

TEST(InfoFormatTest, ListEntryWithoutParametersOrEdges) {
  algorithms::AlgorithmInfo info = sampleInfo();
  info.Parameters.clear();
  info.InputEdges.clear();
  // The space after \xA2 also ends the hex escape; a hex digit placed right behind it would be
  // read as part of it.
  EXPECT_EQ(FormatListEntry(info),
            "\xE2\x80\xA2 sample\n"
            "  Description: d\n"
            "  Complexity: c\n"
            "  Input edges: []\n"
            "  Output range: [-0.2, +Inf]\n"
            "\n");
  // Nothing after the block for an algorithm without parameters; Normalization and Version
  // are not listed.
  EXPECT_EQ(FormatAlgorithmInfo(info).find("Configurable"), std::string::npos);
}

}  // namespace
}  // namespace corvane::cli
