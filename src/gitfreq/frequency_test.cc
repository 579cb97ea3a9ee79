#include "gitfreq/frequency.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::gitfreq {
namespace {

constexpr std::int64_t kWeek = 7 * kSecondsPerDay;
constexpr std::int64_t kEnd = 100 * kWeek;

struct Row {
  std::string path;
  std::int64_t changes;
  double frequency;
  std::int64_t lastModified;
  std::int64_t added;
  std::int64_t deleted;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << r.path << " " << r.changes << " " << r.frequency << " " << r.lastModified << " +"
            << r.added << " -" << r.deleted;
}

std::vector<Row> rows(const FrequencyReport& report) {
  std::vector<Row> out;
  for (const FileFrequency& f : report.files) {
    out.push_back({f.path, f.changeCount, f.normalizedFrequency, f.lastModified, f.linesAdded,
                   f.linesDeleted});
  }
  return out;
}

TEST(FrequencyBuilderTest, FollowsRenamesBackwardsAndKeepsReusedPathsApart) {
  // Newest first: "b" is renamed to "c" in week 99, after "a" became "b" in week 98; a new file
  // "a" is created in week 99.5 after the first rename freed the name.
  FrequencyBuilder builder({.since = 0, .until = kEnd}, 1.0);
  builder.BeginCommit(kEnd, "", false);
  builder.AddChange("c", "", 1, 0);
  builder.BeginCommit(kEnd - kWeek / 2, "", false);
  builder.AddChange("a", "", 5, 0);
  builder.BeginCommit(kEnd - kWeek, "", false);
  builder.AddChange("c", "b", 2, 2);
  builder.BeginCommit(kEnd - 2 * kWeek, "", false);
  builder.AddChange("b", "a", 0, 0);
  builder.BeginCommit(kEnd - 3 * kWeek, "", false);
  builder.AddChange("a", "", 7, 1);
  FrequencyReport report = builder.Finish(1);
  EXPECT_EQ(report.commitCount, 5);
  EXPECT_EQ(rows(report), (std::vector<Row>{
                              {"a", 1, 0.25, kEnd - kWeek / 2, 5, 0},
                              {"c", 4, 1.0, kEnd, 10, 3},
                          }));
}

TEST(FrequencyBuilderTest, CountsOneChangePerCommitAndSkipsCommitsBeforeTheWindow) {
  // In the second commit, "x" and "y" both name the file renamed to "z" later (a rename into
  // the place of a deleted file), so that commit counts once for "z".
  FrequencyBuilder builder({.since = kEnd - kWeek, .until = kEnd}, 1.0);
  builder.BeginCommit(kEnd, "", false);
  builder.AddChange("z", "x", 1, 0);
  builder.BeginCommit(kEnd - 1, "", false);
  builder.AddChange("z", "y", 0, 0);
  builder.BeginCommit(kEnd - kWeek, "", false);  // the window's first second counts
  builder.AddChange("x", "", 1, 1);
  builder.AddChange("y", "", 2, 2);
  builder.BeginCommit(kEnd - kWeek - 1, "", false);  // outside
  builder.AddChange("x", "", 100, 100);
  builder.AddChange("w", "", 100, 100);
  FrequencyReport report = builder.Finish(2);
  EXPECT_EQ(report.commitCount, 3);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"z", 3, 1.0, kEnd, 4, 3}}));
}

TEST(FrequencyBuilderTest, DecayWeighsByWeeksAndNormalisesOverWrittenFiles) {
  // r = 0.25: weights 1 (age 0), 1/4 (one week), 1/2 (half a week), 1 (a commit dated after the
  // window's end counts as age 0). "once" (weight 1) is left out by min_changes 2; the largest
  // written sum is "skew" with 1 + 1/4, and "often" has 1/2 + 1/4.
  FrequencyBuilder builder({.since = 0, .until = kEnd}, 0.25);
  builder.BeginCommit(kEnd, "", false);
  builder.AddChange("once", "", 0, 0);
  builder.BeginCommit(kEnd + kWeek, "", false);
  builder.AddChange("skew", "", 0, 0);
  builder.BeginCommit(kEnd - kWeek / 2, "", false);
  builder.AddChange("often", "", 0, 0);
  builder.BeginCommit(kEnd - kWeek, "", false);
  builder.AddChange("often", "", 0, 0);
  builder.AddChange("skew", "", 0, 0);
  FrequencyReport report = builder.Finish(2);
  EXPECT_EQ(rows(report), (std::vector<Row>{
                              {"often", 2, 0.6, kEnd - kWeek / 2, 0, 0},
                              {"skew", 2, 1.0, kEnd + kWeek, 0, 0},
                          }));
}

TEST(FrequencyBuilderTest, NoFilesLeftGivesAnEmptyList) {
  FrequencyBuilder builder({.since = 0, .until = kEnd}, 0.9);
  builder.BeginCommit(kEnd, "", false);
  builder.AddChange("a", "", 1, 0);
  EXPECT_TRUE(builder.Finish(2).files.empty());
  EXPECT_EQ(builder.Finish(2).commitCount, 1);
}

}  // namespace
}  // namespace corvane::gitfreq
