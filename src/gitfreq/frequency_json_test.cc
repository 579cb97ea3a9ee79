/*
 * Pins down the UTC date text and the JSON form of the change-frequency document. One hand-built
 * report feeds both encoder tests: the first compares the exact bytes, the second parses the text
 * again and compares values. A change of key order, spacing or escaping therefore fails the first
 * even when the reader would still accept the output.
 */
#include "gitfreq/frequency_json.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json_reader.h"
#include "graph/records.h"

namespace corvane::gitfreq {
namespace {

TEST(FormatUTCTest, WritesRFC3339InUTC) {
  EXPECT_EQ(FormatUTC(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatUTC(1700000000), "2023-11-14T22:13:20Z");
  EXPECT_EQ(FormatUTC(951782400), "2000-02-29T00:00:00Z");   // leap day of a century year
  EXPECT_EQ(FormatUTC(4107542399), "2100-02-28T23:59:59Z");  // 2100 is no leap year
  // Clamping has to come before the split into days and seconds: -5 / 86400 is 0 with remainder
  // -5, which would print a negative seconds field.
  EXPECT_EQ(FormatUTC(-5), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatUTC(253402300799), "9999-12-31T23:59:59Z");
  EXPECT_EQ(FormatUTC(INT64_MAX), "9999-12-31T23:59:59Z");
}

// The files are listed in path order because the encoder writes them as given, without sorting.
// The second one leaves its line counts at zero so that both optional keys drop out.
FrequencyReport sampleReport() {
  FrequencyReport report;
  report.window = {.since = 1699827200, .until = 1702419200};
  report.commitCount = 5;
  report.files = {
      {.path = "a/<x>.go",
       .changeCount = 4,
       .normalizedFrequency = 1.0,
       .lastModified = 1701814400,
       .linesAdded = 6,
       .linesDeleted = 1},
      {.path = "b\xff.go",
       .changeCount = 2,
       .normalizedFrequency = 0.2,
       .lastModified = 1700000000},
  };
  return report;
}

TEST(EncodeFrequencyJSONTest, WritesTheDocumentCompactly) {
  // The prefix is joined to each path before escaping, and the whole number 1.0 is written as 1.
  EXPECT_EQ(EncodeFrequencyJSON(sampleReport(), "src/", 1702419200),
            "{\"generated_at\":\"2023-12-12T22:13:20Z\",\"analysis_period\":{\"since\":"
            "\"2023-11-12T22:13:20Z\",\"until\":\"2023-12-12T22:13:20Z\",\"commit_count\":5},"
            "\"file_frequencies\":{\"src/a/\\u003cx\\u003e.go\":{\"change_count\":4,"
            "\"normalized_frequency\":1,\"last_modified\":\"2023-12-05T22:13:20Z\","
            "\"lines_added\":6,\"lines_deleted\":1},\"src/b\\ufffd.go\":{\"change_count\":2,"
            "\"normalized_frequency\":0.2,\"last_modified\":\"2023-11-14T22:13:20Z\"}}}\n");
}

TEST(EncodeFrequencyJSONTest, RoundTripsThroughTheChangeFrequencyReader) {
  std::string text = EncodeFrequencyJSON(sampleReport(), "", 1702419200);
  base::JsonReader reader(text);
  base::Result<graph::GitFrequencyData> data = graph::ReadGitFrequencyJSON(reader);
  // Stops the test here on a parse error, since the lines below dereference the result.
  ASSERT_TRUE(data.ok()) << data.error().Text();
  EXPECT_EQ(data->GeneratedAt, "2023-12-12T22:13:20Z");
  EXPECT_EQ(data->AnalysisPeriod.Since, "2023-11-12T22:13:20Z");
  EXPECT_EQ(data->AnalysisPeriod.Until, "2023-12-12T22:13:20Z");
  EXPECT_EQ(data->AnalysisPeriod.CommitCount, 5);
  ASSERT_EQ(data->FileFrequencies.size(), 2u);
  const graph::FileChangeStats& a = data->FileFrequencies.at("a/<x>.go");
  EXPECT_EQ(a.ChangeCount, 4);
  EXPECT_EQ(a.NormalizedFrequency, 1.0);
  EXPECT_EQ(a.LastModified, "2023-12-05T22:13:20Z");
  EXPECT_EQ(a.LinesAdded, 6);
  EXPECT_EQ(a.LinesDeleted, 1);
  // The invalid byte comes back as U+FFFD, as every writer of JSON text must replace it.
  EXPECT_EQ(data->GetFileFrequency("b\xef\xbf\xbd.go"), 0.2);
}

}  // namespace
}  // namespace corvane::gitfreq
