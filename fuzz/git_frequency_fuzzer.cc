// Fuzz target for the change-frequency reader. Each input is read by ReadGitFrequencyJSON and
// independently here from the token tree: keys match without regard to letter case (the last
// of repeated keys counting), "generated_at" must be an RFC 3339 date-time (checked here with
// its own small parser), integer fields take only integral numbers within 64 bits, the
// normalised frequency any number that fits a double, a path's entry is read afresh each time
// it appears, and a null "file_frequencies" empties the map. On success the two readings must
// give the same entries, every frequency is finite, and HasFrequencyData is true exactly when
// there is an entry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "base/json_reader.h"
#include "fuzz_support.h"
#include "graph/git_frequency.h"
#include "graph/records.h"

namespace corvane::fuzz {
namespace {

// Returns the position of `key` in `fields`, or -1 for an unknown key, which callers ignore
// through their default case. An exact spelling is tried against the whole list before a folded
// one. The case numbers in the callers follow the order of the list they pass, so reordering a
// list means renumbering its cases.
int field(const std::string& key, std::initializer_list<const char*> fields) {
  int i = 0;
  for (const char* f : fields) {
    if (key == f) return i;
    ++i;
  }
  i = 0;
  for (const char* f : fields) {
    if (FoldEquals(key, f)) return i;
    ++i;
  }
  return -1;
}

// YYYY-MM-DDTHH:MM:SS[.digits](Z|+HH:MM|-HH:MM) with every field in range.
bool isDateTime(const std::string& s) {
  int y, mo, d, h, mi, sec, n = 0;
  // 19 characters of date and time plus at least a one-character zone. This also keeps the fixed
  // positions below within the string.
  if (s.size() < 20) return false;
  // sscanf alone is too lenient: %d skips leading spaces and takes a sign, so " 024" would pass as
  // a year. Checking the digit positions first rules that out, and sscanf then verifies the
  // separators.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u}) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  // %n does not count towards the return value, hence 6 for seven arguments. It records how many
  // characters were consumed.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &n) != 6 ||
      n != 19) {
    return false;
  }
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays. A leap second written as 60 is refused.
  if (mo < 1 || mo > 12 || h > 23 || mi > 59 || sec > 59) return false;
  bool leap = y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
  // The comparison adds one day for February in a leap year: 2000-02-29 passes, 1900-02-29 does
  // not, as 1900 is divisible by 100 but not by 400.
  if (d < 1 || d > kDays[mo - 1] + (mo == 2 && leap)) return false;
  std::string rest = s.substr(19);
  if (!rest.empty() && rest[0] == '.') {
    std::size_t k = 1;
    while (k < rest.size() && rest[k] >= '0' && rest[k] <= '9') ++k;
    // A dot needs at least one digit after it.
    if (k == 1) return false;
    rest = rest.substr(k);
  }
  if (rest == "Z") return true;
  // The length test comes first so that the indexing here and below stays in range. A valid offset
  // looks like "+05:30".
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return false;
  for (std::size_t i : {1u, 2u, 4u, 5u}) {
    if (rest[i] < '0' || rest[i] > '9') return false;
  }
  return (rest[1] - '0') * 10 + (rest[2] - '0') <= 23 &&
         (rest[4] - '0') * 10 + (rest[5] - '0') <= 59;
}

// `ok` only ever goes from true to false, and reading continues after a fault. `files` is compared
// only when `ok` is still true.
struct Expected {
  bool ok = true;
  std::map<std::string, graph::FileChangeStats> files;
};

// Null is accepted but leaves `out` as it was, so for a repeated key "x" followed by null the
// result stays "x".
void readString(const Value& v, std::string& out, bool& ok) {
  if (v.kind == Value::Kind::kString) {
    out = v.text;
  } else if (v.kind != Value::Kind::kNull) {
    ok = false;
  }
}

// Same null rule as readString. IntFits writes `out` only when the number fits.
void readInt(const Value& v, std::int64_t& out, bool& ok) {
  if (v.kind == Value::Kind::kNumber) {
    if (!IntFits(v.text, &out)) ok = false;
  } else if (v.kind != Value::Kind::kNull) {
    ok = false;
  }
}

// Applies the record rules to the finished tree. A null root is valid and gives no entries; any
// other root that is not an object is invalid.
Expected expect(const Value& root) {
  Expected e;
  if (root.kind == Value::Kind::kNull) return e;
  if (root.kind != Value::Kind::kObject) {
    e.ok = false;
    return e;
  }
  for (const auto& [key, value] : root.members) {
    switch (field(key, {"generated_at", "analysis_period", "file_frequencies"})) {
      case 0:
        if (value.kind == Value::Kind::kString) {
          if (!isDateTime(value.text)) e.ok = false;
        } else if (value.kind != Value::Kind::kNull) {
          e.ok = false;
        }
        break;
      case 1:
        if (value.kind == Value::Kind::kObject) {
          // Scratch targets: the period's values are dropped and only their types can fail.
          // "since" and "until" are not checked as dates.
          std::string s;
          std::int64_t n = 0;
          for (const auto& [k, v] : value.members) {
            switch (field(k, {"since", "until", "commit_count"})) {
              case 0:
              case 1:
                readString(v, s, e.ok);
                break;
              case 2:
                readInt(v, n, e.ok);
                break;
              default:
                break;
            }
          }
        } else if (value.kind != Value::Kind::kNull) {
          e.ok = false;
        }
        break;
      case 2:
        if (value.kind == Value::Kind::kNull) {
          // Only null empties the map. A second object adds to the first, so {"a":{}} followed by
          // {"b":{}} leaves both paths.
          e.files.clear();
        } else if (value.kind != Value::Kind::kObject) {
          e.ok = false;
        } else {
          for (const auto& [path, entry] : value.members) {
            // Declared inside the loop so that a repeated path inherits nothing: after
            // {"change_count":3}, a later {"lines_added":1} for the same path leaves the change
            // count at its default.
            graph::FileChangeStats stats;
            if (entry.kind == Value::Kind::kObject) {
              for (const auto& [k, v] : entry.members) {
                switch (field(k, {"change_count", "normalized_frequency", "last_modified",
                                  "lines_added", "lines_deleted"})) {
                  case 0:
                    readInt(v, stats.ChangeCount, e.ok);
                    break;
                  case 1:
                    if (v.kind == Value::Kind::kNumber) {
                      if (!FloatFits(v.text, &stats.NormalizedFrequency)) e.ok = false;
                    } else if (v.kind != Value::Kind::kNull) {
                      e.ok = false;
                    }
                    break;
                  case 2:
                    readString(v, stats.LastModified, e.ok);
                    break;
                  case 3:
                    readInt(v, stats.LinesAdded, e.ok);
                    break;
                  case 4:
                    readInt(v, stats.LinesDeleted, e.ok);
                    break;
                  default:
                    break;
                }
              }
            } else if (entry.kind != Value::Kind::kNull) {
              e.ok = false;
              continue;
            }
            // A null entry also arrives here and stores default stats, so it counts as an entry.
            // Entries of a wrong kind have already been skipped.
            e.files[path] = stats;
          }
        }
        break;
      default:
        break;
    }
  }
  return e;
}

// Compares acceptance first, then contents. A syntax error must make the reader fail; a reader
// failure on sound syntax must be matched by a rule broken in expect().
void check(std::string_view input) {
  base::JsonReader reader(input);
  base::Result<graph::GitFrequencyData> data = graph::ReadGitFrequencyJSON(reader);

  Value root;
  bool syntaxOk = ReadTree(input, root);
  if (!syntaxOk) FUZZ_CHECK(!data.ok(), "a syntax error was accepted");
  if (!data.ok()) {
    const std::string& text = data.error().Text();
    FUZZ_CHECK(!text.empty() && text.find('\n') == std::string::npos,
               "error text empty or spans lines: " + text);
    // The guard is needed because the tree is incomplete after a syntax error, so expect() would
    // judge the wrong data.
    if (syntaxOk) FUZZ_CHECK(!expect(root).ok, "rejected a valid change-frequency file: " + text);
    return;
  }
  Expected e = expect(root);
  FUZZ_CHECK(e.ok, "accepted an invalid change-frequency file");
  // Equal sizes, together with each expected path being found below, prove that the two key sets
  // are the same.
  FUZZ_CHECK(data->FileFrequencies.size() == e.files.size(), "entry count");
  FUZZ_CHECK(data->HasFrequencyData() == !e.files.empty(), "HasFrequencyData");
  FUZZ_CHECK(graph::HasFrequencyData(&*data) == !e.files.empty(), "HasFrequencyData(pointer)");
  for (const auto& [path, want] : e.files) {
    auto it = data->FileFrequencies.find(path);
    FUZZ_CHECK(it != data->FileFrequencies.end(), "missing path");
    const graph::FileChangeStats& got = it->second;
    FUZZ_CHECK(std::isfinite(got.NormalizedFrequency), "frequency not finite");
    // The sign is compared separately because -0.0 == 0.0 holds, so a lost minus sign on "-0"
    // would otherwise go unnoticed.
    FUZZ_CHECK(
        got.ChangeCount == want.ChangeCount &&
            got.NormalizedFrequency == want.NormalizedFrequency &&
            std::signbit(got.NormalizedFrequency) == std::signbit(want.NormalizedFrequency) &&
            got.LastModified == want.LastModified && got.LinesAdded == want.LinesAdded &&
            got.LinesDeleted == want.LinesDeleted,
        "entry differs");
    FUZZ_CHECK(data->GetFileFrequency(path) == want.NormalizedFrequency, "GetFileFrequency");
  }
}

}  // namespace
}  // namespace corvane::fuzz

// The bytes are viewed in place and need not end in NUL, so the length has to travel with the
// pointer. A broken property aborts inside check(), so returning 0 means that the input passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
