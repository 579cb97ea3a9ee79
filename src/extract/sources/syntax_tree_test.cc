#include "extract/sources/syntax_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::extract {
namespace {

// The callee text of the unresolved listing is one tidy line of at most 200 bytes and "...",
// never cut inside a character.
TEST(SyntaxTreeTest, CalleeTextIsOneLine) {
  const std::string longName(199, 'a');
  const struct {
    std::string written, expected;
  } cases[] = {
      {"hooks.parser\n\t\t\t\t\t.for", "hooks.parser .for"},
      {"(g\r\n     .attr)", "(g .attr)"},
      {"  obj .  m \t", "obj . m"},
      {std::string(200, 'x'), std::string(200, 'x')},
      {std::string(201, 'x'), std::string(200, 'x') + "..."},
      {longName + "\xC3\xA9" + "b", longName + "..."},  // é would end past byte 200
      {std::string(198, 'a') + "\xC3\xA9" + "b", std::string(198, 'a') + "\xC3\xA9..."},
  };
  for (const auto& c : cases) EXPECT_EQ(CalleeText(c.written), c.expected) << c.written;
}

}  // namespace
}  // namespace corvane::extract
