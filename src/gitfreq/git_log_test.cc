#include "gitfreq/git_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::gitfreq {
namespace {

// Records what the parser reports as lines of text.
class RecordingSink final : public ChangeSink {
 public:
  void BeginCommit(std::int64_t committerTime, std::string_view hash, bool merge) override {
    events.push_back("commit " + std::to_string(committerTime) + (hash.empty() ? "" : " ") +
                     std::string(hash) + (merge ? " merge" : ""));
  }
  void AddChange(std::string_view path, std::string_view renamedFrom, std::int64_t added,
                 std::int64_t deleted) override {
    events.push_back(std::string(renamedFrom) + (renamedFrom.empty() ? "" : " => ") +
                     std::string(path) + " +" + std::to_string(added) + " -" +
                     std::to_string(deleted));
  }
  std::vector<std::string> events;
};

using namespace std::string_literals;

// Output as git 2.39 writes it: a merge (no diff), an empty commit without hash and parents, then
// one with a binary file, a rename, a plain change and a path holding a tab; then a root commit (no
// parents) with a rename whose new path begins with a newline.
const std::string kListing =
    "\x01"
    "1700000400 1111111111111111111111111111111111111111 2222222222222222222222222222222222222222 "
    "3333333333333333333333333333333333333333\0"s
    "\x01"
    "1700000300\0"s
    "\x01"
    "1700000200\0"s
    "\n-\t-\tbin.dat\0"s
    "1\t0\t\0d/x.txt\0d/y.txt\0"s
    "12\t3\ta\tb.txt\0"s
    "\x01"
    "1700000100 4f0a1734a7af9344a81d25a7f546e810d4c86226 \0"s
    "\n0\t0\t\0old\0\nnew\0"s;

const std::vector<std::string> kEvents = {
    "commit 1700000400 1111111111111111111111111111111111111111 merge",
    "commit 1700000300",
    "commit 1700000200",
    "bin.dat +0 -0",
    "d/x.txt => d/y.txt +1 -0",
    "a\tb.txt +12 -3",
    "commit 1700000100 4f0a1734a7af9344a81d25a7f546e810d4c86226",
    "old => \nnew +0 -0",
};

TEST(NumstatParserTest, ReadsCommitsRenamesAndBinaryFilesInAnyChunking) {
  for (std::size_t chunk : {kListing.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    RecordingSink sink;
    NumstatParser parser(sink);
    for (std::size_t at = 0; at < kListing.size(); at += chunk) {
      parser.Feed(std::string_view(kListing).substr(at, chunk));
    }
    EXPECT_FALSE(parser.Finish()) << chunk;
    EXPECT_EQ(sink.events, kEvents) << chunk;
  }
}

TEST(NumstatParserTest, RejectsMalformedOrTruncatedOutput) {
  struct Case {
    std::string listing;
    std::string error;
  };
  const std::string prefix = "unexpected git log output: ";
  for (const Case& c : std::vector<Case>{
           {"1\t2\tx\0"s, "a file record before any commit"},
           {"\x01"
            "12a\0"s,
            "bad commit time"},
           {"\x01"
            "1\0\nx.txt\0"s,
            "a file record without its counts"},
           {"\x01"
            "1\0\n1\t-\tx.txt\0"s,
            "bad line counts"},
           {"\x01"
            "1\0\n99999999999999999999\t0\tx.txt\0"s,
            "bad line counts"},
           {"\x01"
            "1\0\n1\t2\tx.t"s,
            "output ends in the middle of a record"},
           {"\x01"
            "1\0\n1\t2\t\0old\0"s,
            "output ends in the middle of a record"},
       }) {
    RecordingSink sink;
    NumstatParser parser(sink);
    parser.Feed(c.listing);
    EXPECT_EQ(parser.Finish().Text(), prefix + c.error) << c.error;
  }
}

}  // namespace
}  // namespace corvane::gitfreq
