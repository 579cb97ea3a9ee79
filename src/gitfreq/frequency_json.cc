// Writing the change-frequency document with the project's JSON writer. Keys are written in byte
// order of the paths, so two runs over the same history differ only in "generated_at".
//
// Dates are formatted here from the day count rather than with gmtime: the conversion is exact
// for every year 0000-9999, needs no time-zone state, and the clamp keeps the text a valid
// RFC 3339 date-time that corvane's reader accepts.
#include "gitfreq/frequency_json.h"

#include <algorithm>
#include <cstdio>

#include "base/json_writer.h"

namespace corvane::gitfreq {
namespace {

constexpr std::int64_t kLastSecond = 253402300799;  // 9999-12-31T23:59:59Z

// Year, month and day of a day count since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string FormatUTC(std::int64_t seconds) {
  seconds = std::clamp<std::int64_t>(seconds, 0, kLastSecond);
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  civilFromDays(days, year, month, day);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(year), month,
                day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return text;
}

std::string EncodeFrequencyJSON(const FrequencyReport& report, std::string_view pathPrefix,
                                std::int64_t generatedAt) {
  base::JSONWriter json;
  json.Reserve(256 + report.files.size() * (pathPrefix.size() + 160));
  json.BeginObject();
  json.Key("generated_at");
  json.String(FormatUTC(generatedAt));
  json.Key("analysis_period");
  json.BeginObject();
  json.Key("since");
  json.String(FormatUTC(report.window.since));
  json.Key("until");
  json.String(FormatUTC(report.window.until));
  json.Key("commit_count");
  json.Int(report.commitCount);
  json.EndObject();
  json.Key("file_frequencies");
  json.BeginObject();
  std::string key;
  for (const FileFrequency& file : report.files) {
    key.assign(pathPrefix);
    key += file.path;
    json.Key(key);
    json.BeginObject();
    json.Key("change_count");
    json.Int(file.changeCount);
    json.Key("normalized_frequency");
    json.Float(file.normalizedFrequency);
    json.Key("last_modified");
    json.String(FormatUTC(file.lastModified));
    if (file.linesAdded != 0) {
      json.Key("lines_added");
      json.Int(file.linesAdded);
    }
    if (file.linesDeleted != 0) {
      json.Key("lines_deleted");
      json.Int(file.linesDeleted);
    }
    json.EndObject();
  }
  json.EndObject();
  json.EndObject();
  std::string text = json.Take();
  text += '\n';
  return text;
}

}  // namespace corvane::gitfreq
