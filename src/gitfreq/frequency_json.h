// The change-frequency document that corvane reads with -git: "generated_at",
// "analysis_period" and "file_frequencies", written compactly with the paths in byte order.
#ifndef CORVANE_GITFREQ_FREQUENCY_JSON_H_
#define CORVANE_GITFREQ_FREQUENCY_JSON_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "gitfreq/frequency.h"

namespace corvane::gitfreq {

// "YYYY-MM-DDTHH:MM:SSZ" for seconds since the Unix epoch, in UTC. Times before the epoch or
// after year 9999 are shown as the nearest of those two ends.
std::string FormatUTC(std::int64_t seconds);

// The whole document with a final newline. Each file path is keyed with `pathPrefix` put
// before it as it is; "lines_added" and "lines_deleted" are left out when zero.
std::string EncodeFrequencyJSON(const FrequencyReport& report, std::string_view pathPrefix,
                                std::int64_t generatedAt);

}  // namespace corvane::gitfreq

#endif  // CORVANE_GITFREQ_FREQUENCY_JSON_H_
