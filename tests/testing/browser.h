// Loading a page in a real browser for the page tests: Debian's chromium, headless, each run
// with a fresh profile directory and every network and background feature switched off. A run
// is bounded by `timeout` (generous: the machine may be slow) so a stuck browser fails the test
// instead of hanging the suite.
#ifndef CORVANE_TESTS_TESTING_BROWSER_H_
#define CORVANE_TESTS_TESTING_BROWSER_H_

#include <string>

#include "testing/run_binary.h"

namespace corvane::testing {

// The chromium binary, or "" when it is not installed.
std::string FindChromium();

// The DOM after the page's scripts ran (--dump-dom), in `out`.
RunOutput DumpDom(const std::string& chromium, const std::string& htmlPath);

// The DOM after the page's scripts ran in a `width` x `height` window, so that scripts that
// measure the layout see that viewport.
RunOutput DumpDomAt(const std::string& chromium, const std::string& htmlPath, int width,
                    int height);

// Saves a PNG of the page's top `width` x `height` pixels.
RunOutput Screenshot(const std::string& chromium, const std::string& htmlPath,
                     const std::string& pngPath, int width, int height);

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_TESTING_BROWSER_H_
