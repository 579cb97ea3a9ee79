// Fuzz target for the YAML configuration. Each input is decoded onto the defaults and
// validated, both in memory and through LoadConfig on a temporary file (the two must agree).
// A configuration that loads must pass Validate again unchanged; it must save (its strings are
// UTF-8), and the saved text must load again into an equal record (records holding a NaN are
// compared by their text only, since NaN never equals itself), and saving that record must give
// the same text.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/config.h"
#include "config/yaml_reader.h"
#include "config/yaml_writer.h"
#include "fuzz_support.h"

namespace corvane::fuzz {
namespace {

bool hasNaN(const config::Config& c) {
  const auto& a = c.Algorithms;
  double values[] = {a.Degree.WeightIncoming, a.Degree.WeightOutgoing, a.PageRank.DampingFactor,
                     a.PageRank.Tolerance,    a.Eigenvector.Tolerance, c.Git.Weight,
                     c.Git.RecencyDecay};
  for (double v : values) {
    if (std::isnan(v)) return true;
  }
  for (const config::ComponentWeight& w : a.Composite.Components) {
    if (std::isnan(w.Weight)) return true;
  }
  return false;
}

bool allStringsUtf8(const config::Config& c) {
  const auto& a = c.Algorithms;
  std::vector<const std::string*> s = {&c.Global.Version,
                                       &c.Global.Environment,
                                       &c.Global.LogLevel,
                                       &a.Default,
                                       &a.Degree.Normalization,
                                       &a.Composite.Strategy,
                                       &a.Betweenness.Normalization,
                                       &a.Eigenvector.Normalization,
                                       &c.Git.Strategy,
                                       &c.Output.Format,
                                       &c.Performance.MemoryLimit};
  for (const auto* list : {&a.Degree.EdgeTypes, &a.PageRank.EdgeTypes, &a.Betweenness.EdgeTypes,
                           &a.Eigenvector.EdgeTypes}) {
    for (const std::string& t : *list) s.push_back(&t);
  }
  for (const config::ComponentWeight& w : a.Composite.Components) s.push_back(&w.Algorithm);
  for (const std::string* p : s) {
    if (!IsValidUtf8(*p)) return false;
  }
  return true;
}

const std::string& tempPath() {
  static const std::string path =
      "/tmp/corvane-config-fuzz-" + std::to_string(::getpid()) + ".yaml";
  return path;
}

void check(std::string_view text) {
  config::Config decoded = config::DefaultConfig();
  base::Error err = config::internal::DecodeConfig(text, decoded);
  if (err) {
    FUZZ_CHECK(!err.Text().empty(), "empty decode error");
  } else {
    err = decoded.Validate();
  }

  // LoadConfig on the same bytes must agree.
  {
    std::FILE* f = std::fopen(tempPath().c_str(), "wb");
    FUZZ_CHECK(f != nullptr, "cannot write the temporary file");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    base::Result<config::Config> loaded = config::LoadConfig(tempPath());
    FUZZ_CHECK(loaded.ok() == !err, "LoadConfig and decode+Validate disagree");
    if (loaded.ok() && !hasNaN(decoded))
      FUZZ_CHECK(*loaded == decoded, "LoadConfig record differs");
    if (!loaded.ok()) {
      const std::string& t = loaded.error().Text();
      FUZZ_CHECK(t.rfind("failed to parse config YAML: ", 0) == 0 ||
                     t.rfind("invalid configuration: ", 0) == 0,
                 "LoadConfig error: " + t);
    }
  }
  if (err) return;

  config::Config again = decoded;
  FUZZ_CHECK(!again.Validate(), "a valid configuration fails Validate a second time");
  if (!hasNaN(decoded)) FUZZ_CHECK(again == decoded, "a second Validate changed the record");

  base::Result<std::string> saved = config::internal::EncodeConfig(decoded);
  if (!saved.ok()) {
    FUZZ_CHECK(!allStringsUtf8(decoded),
               "saving a loaded configuration failed: " + saved.error().Text());
    return;
  }
  config::Config reread = config::DefaultConfig();
  base::Error rereadErr = config::internal::DecodeConfig(*saved, reread);
  FUZZ_CHECK(!rereadErr, "saved text does not read back: " + rereadErr.Text() + "\n" + *saved);
  FUZZ_CHECK(!reread.Validate(), "saved text does not validate:\n" + *saved);
  if (!hasNaN(decoded))
    FUZZ_CHECK(reread == decoded, "save and load changed the record:\n" + *saved);
  base::Result<std::string> savedAgain = config::internal::EncodeConfig(reread);
  FUZZ_CHECK(savedAgain.ok() && *savedAgain == *saved, "saving the reread record gives other text");
}

}  // namespace
}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
