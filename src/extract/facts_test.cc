/*
 * Checks that facts survive encoding and decoding unchanged, and that input of the wrong length is
 * refused. One sample value is encoded, decoded and encoded again; the same bytes are then cut at
 * each possible length and finally extended by one.
 */
#include "extract/facts.h"

#include <gtest/gtest.h>

namespace corvane::extract {
namespace {

// Nearly all fields differ from their defaults, so one that the decoder skips or misplaces shows
// up when the result is encoded again.
UnitFacts sample() {
  UnitFacts f;
  f.mainFile = "src/a.cc";
  f.projectFiles = {"src/a.cc", "include/a.h"};
  f.language = "python";
  f.decls.push_back(DeclFact{.key = "c:@F@f#",
                             .id = "f()",
                             .name = "f",
                             .usr = "c:@F@f#",
                             .nodeType = "function",
                             .kind = "function",
                             .file = "src/a.cc",
                             .parentKey = "",
                             .language = "python",
                             .line = 3,
                             .endLine = 9,
                             .isDefinition = true,
                             .isVirtual = false,
                             .isInternal = true});
  f.refs.push_back(RefFact{.sourceKey = "c:@F@f#",
                           .targetKey = "c:@F@g#",
                           .siteFile = "src/a.cc",
                           .kind = EdgeKind::kReferences,
                           .dynamic = true,
                           .line = 4,
                           .column = 7,
                           .spellingLine = 1,
                           .spellingColumn = 2,
                           .via = "import"});
  f.errorCount = 2;
  f.firstError = "src/a.cc:1:1: error: x";
  f.unknownFlags = {"unknown argument: '-fx'"};
  f.failed = true;
  f.missedFile = true;
  // The second digest is all zero bytes, which survive only because strings carry their length.
  f.inputs = {{"/p/include/a.h", std::string(32, '\x01')}, {"/p/src/a.cc", std::string(32, '\0')}};
  return f;
}

TEST(FactsTest, RoundTripsAndRejectsEveryTruncation) {
  std::string bytes = EncodeFacts(sample());
  UnitFacts back;
  // Fatal on failure, since the checks below index into `decls` and `refs`.
  ASSERT_TRUE(DecodeFacts(bytes, back));
  // Covers each field that EncodeFacts writes, but would miss one that both functions leave out.
  EXPECT_EQ(EncodeFacts(back), bytes);
  EXPECT_EQ(back.decls[0].endLine, 9);
  EXPECT_EQ(back.refs[0].kind, EdgeKind::kReferences);
  EXPECT_TRUE(back.refs[0].dynamic);
  EXPECT_TRUE(back.missedFile);
  EXPECT_EQ(back.inputs, sample().inputs);
  EXPECT_EQ(back.refs[0].via, "import");
  EXPECT_EQ(back.decls[0].language, "python");
  EXPECT_EQ(back.language, "python");
  // Cut 0 is the empty input, which already fails at the first length.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(DecodeFacts(std::string_view(bytes).substr(0, cut), back)) << cut;
  }
  // All fields decode here; only the final Done check rejects the extra byte.
  EXPECT_FALSE(DecodeFacts(bytes + "x", back));
}

}  // namespace
}  // namespace corvane::extract
