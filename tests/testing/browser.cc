/*
 * Runs Chromium headless on a local HTML file and hands back the run's output. The public loaders
 * differ only in the switches they pass to one shared helper, which starts the browser under the
 * timeout command. Callers get the binary's path from FindChromium first and must handle an empty
 * answer themselves, because the loaders do not check it.
 */
#include "testing/browser.h"

#include <unistd.h>

#include <vector>

namespace corvane::testing {
namespace {

constexpr const char* kTimeoutSeconds = "300";

RunOutput runChromium(const std::string& chromium, std::vector<std::string> extra,
                      const std::string& htmlPath) {
  TempDir profile;
  // timeout ends the browser after 300 seconds and kills it 10 seconds later (-k 10) if it is
  // still running. Its own arguments must come before the command it starts.
  std::vector<std::string> args = {"-k",
                                   "10",
                                   kTimeoutSeconds,
                                   chromium,
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-extensions",
                                   "--user-data-dir=" + profile.path()};
  args.insert(args.end(), extra.begin(), extra.end());
  // htmlPath must be absolute: the first part of a relative path would be read as a host name.
  args.push_back("file://" + htmlPath);
  RunOptions options;
  options.binary = "/usr/bin/timeout";
  return RunCorvane(args, options);
}

}  // namespace

std::string FindChromium() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    // Takes the first candidate that the current user may execute, not merely one that exists.
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return std::string();
}

RunOutput DumpDom(const std::string& chromium, const std::string& htmlPath) {
  return runChromium(chromium, {"--dump-dom"}, htmlPath);
}

RunOutput DumpDomAt(const std::string& chromium, const std::string& htmlPath, int width,
                    int height) {
  return runChromium(
      chromium,
      {"--hide-scrollbars", "--window-size=" + std::to_string(width) + "," + std::to_string(height),
       "--dump-dom"},
      htmlPath);
}

RunOutput Screenshot(const std::string& chromium, const std::string& htmlPath,
                     const std::string& pngPath, int width, int height) {
  return runChromium(chromium,
                     {"--hide-scrollbars", "--screenshot=" + pngPath,
                      "--window-size=" + std::to_string(width) + "," + std::to_string(height)},
                     htmlPath);
}

}  // namespace corvane::testing
