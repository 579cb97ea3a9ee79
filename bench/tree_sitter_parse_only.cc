// The parsing floor for bench/python_extract_bench.sh: reads each given Python file and parses it
// with the vendored tree-sitter grammar on JOBS threads, the way corvane-extract's workers do
// (each takes the next file from a shared counter, one parser per thread, the grammar set again
// before every file), and does nothing else: no summary of the tree, no resolution, no output.
// What corvane-extract spends beyond this time is its own work.
//   tree_sitter_parse_only JOBS FILE...
#include <tree_sitter/api.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"

extern "C" const TSLanguage* tree_sitter_python();

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tree_sitter_parse_only JOBS FILE...\n");
    return 2;
  }
  const int jobs = std::max(1, std::atoi(argv[1]));
  std::vector<std::string> paths(argv + 2, argv + argc);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> errors{0}, unreadable{0};
  auto work = [&] {
    TSParser* parser = ts_parser_new();
    for (std::size_t i = next++; i < paths.size(); i = next++) {
      corvane::base::Result<std::string> text = corvane::base::ReadFile(paths[i]);
      if (!text.ok()) {
        ++unreadable;
        continue;
      }
      ts_parser_set_language(parser, tree_sitter_python());
      TSTree* tree = ts_parser_parse_string(parser, nullptr, text->data(),
                                            static_cast<std::uint32_t>(text->size()));
      if (ts_node_has_error(ts_tree_root_node(tree))) ++errors;
      ts_tree_delete(tree);
    }
    ts_parser_delete(parser);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < jobs; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  std::fprintf(stderr, "%zu files parsed on %d threads, %zu with syntax errors, %zu unreadable\n",
               paths.size() - unreadable, jobs, errors.load(), unreadable.load());
  return 0;
}
