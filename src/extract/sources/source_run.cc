// The three phases over threads. Each worker takes the next file index from an atomic counter and
// writes only to that file's own slot, so the slots need no lock; the merger, the progress line
// and the statistics are shared and updated under one mutex. What a front end hands over while
// it links is merged on one more thread meanwhile (with -j 2 or more), one part after another.
// Nothing written depends on which worker did what: the merger sorts, the problems and unresolved
// sites are kept per file and joined in path order.
//
// A file is read whole (the listing already left out files over 5 MB; a file that grew since is
// checked again). A file with a NUL byte in it is binary: listed as not parsed. A file that
// vanished or cannot be read between the listing and its turn is listed with the system's reason.
#include "extract/sources/source_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "base/file_io.h"

namespace corvane::extract {
namespace {

struct Slot {
  std::unique_ptr<FileSummary> summary;
  FileProblem problem;
  bool hasProblem = false;
  bool generated = false;
  bool tooLarge = false;
  std::vector<UnresolvedCall> pending;  // the unresolved sites of the parts merged so far
  std::vector<std::string> unresolved;
};

// Takes the parts of results a front end hands over while it links, in the order handed, and
// gives each to `merge` on a thread of its own; the destructor waits for the last one.
class PartMerger {
 public:
  using Merge = std::function<void(std::size_t, FileResult&&)>;
  explicit PartMerger(Merge merge) : merge_(std::move(merge)), thread_([this] { run(); }) {}
  PartMerger(const PartMerger&) = delete;
  PartMerger& operator=(const PartMerger&) = delete;
  ~PartMerger() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  void Hand(std::size_t index, FileResult&& part) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.emplace_back(index, std::move(part));
    }
    ready_.notify_one();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      ready_.wait(lock, [this] { return closed_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::pair<std::size_t, FileResult> next = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      merge_(next.first, std::move(next.second));
      lock.lock();
    }
  }

  Merge merge_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::pair<std::size_t, FileResult>> queue_;
  bool closed_ = false;
  std::thread thread_;  // last: it starts once the rest is in place
};

// Runs `work(i)` for every i in [0, count) on `jobs` threads.
template <typename Work>
void parallelFor(std::size_t count, int jobs, const Work& work) {
  std::atomic<std::size_t> next{0};
  auto loop = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), count);
  if (threads <= 1) {
    loop();
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(loop);
  loop();
  for (std::thread& t : pool) t.join();
}

// One parser per language per thread, its grammar set again before every file: Debian's
// tree-sitter runtime (0.20) keeps a grammar's external scanner from one parse to the next, and
// tree-sitter-python's scanner does not clear its "inside an f-string" flag between documents, so
// a file ending in an unterminated f-string would make the next file on that thread lose its
// dedents (every later definition nested in the first). Setting the grammar makes a new scanner.
class Parsers {
 public:
  Parsers() = default;
  Parsers(const Parsers&) = delete;
  Parsers& operator=(const Parsers&) = delete;
  ~Parsers() {
    for (auto& [grammar, parser] : parsers_) ts_parser_delete(parser);
  }
  TSParser* For(const TSLanguage* grammar) {
    for (auto& [g, parser] : parsers_) {
      if (g == grammar) {
        ts_parser_set_language(parser, grammar);
        return parser;
      }
    }
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, grammar);
    parsers_.emplace_back(grammar, parser);
    return parser;
  }

 private:
  std::vector<std::pair<const TSLanguage*, TSParser*>> parsers_;
};

// The offset of the first byte that does not belong to a well-formed UTF-8 sequence (overlong
// forms, surrogates and values past U+10FFFF included), or npos. Written here because it is a
// dozen lines and the check must agree with what Python rejects when it reads a source file.
std::size_t firstInvalidUtf8(std::string_view text) {
  std::size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  while (i < n) {
    unsigned char c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + length > n || b[i + 1] < low || b[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if (b[i + k] < 0x80 || b[i + k] > 0xBF) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

std::string positionOf(std::string_view text, std::size_t offset) {
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return std::to_string(line) + ":" + std::to_string(offset - lineStart + 1);
}

void collectFile(const SourceFile& file, const FrontEnd& frontEnd, const SourceRunOptions& options,
                 Parsers& parsers, Slot& slot) {
  auto fail = [&](std::string text, bool notParsed) {
    slot.hasProblem = true;
    slot.problem = {file.path, std::move(text), notParsed};
  };
  base::Result<std::string> read = base::ReadFile(options.settings.root + "/" + file.path);
  if (!read.ok()) {
    // "open src/a.py: no such file or directory": the path as the listing shows it.
    std::string reason = read.error().Text();
    std::string absolute = options.settings.root + "/";
    if (std::size_t at = reason.find(absolute); at != std::string::npos) {
      reason.erase(at, absolute.size());
    }
    fail(reason + ", not parsed", true);
    return;
  }
  const std::string& text = *read;
  if (static_cast<std::int64_t>(text.size()) > kMaxSourceBytes) {
    slot.tooLarge = true;
    return;
  }
  std::string_view head(text.data(), std::min(text.size(), kGeneratedHeadBytes));
  FileRole role = file.language->classify(file.path, head);
  if (role == FileRole::kGenerated && !options.keepGenerated) {
    slot.generated = true;
    return;
  }
  if (std::size_t nul = text.find('\0'); nul != std::string::npos) {
    fail("binary file (NUL byte at offset " + std::to_string(nul) + "), not parsed", true);
    return;
  }
  TSParser* parser = parsers.For(file.language->grammar(file.path));
  TSTree* tree =
      ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
  if (tree == nullptr) {
    ts_parser_reset(parser);
    fail("the parser gave up, not parsed", true);
    return;
  }
  TSNode root = ts_tree_root_node(tree);
  slot.summary = frontEnd.Collect(ParsedFile{file.path, text, root, role == FileRole::kTypesOnly});
  if (slot.summary != nullptr && !slot.summary->problem.empty()) {
    fail(slot.summary->problem, slot.summary->notParsed);
  } else if (std::size_t bad = firstInvalidUtf8(text); bad != std::string_view::npos) {
    fail(file.path + ":" + positionOf(text, bad) + ": not valid UTF-8", false);
  } else if (std::string error = FirstSyntaxError(file.path, root); !error.empty()) {
    fail(std::move(error), false);
  }
  ts_tree_delete(tree);
}

}  // namespace

std::string FirstSyntaxError(const std::string& path, TSNode root) {
  if (!ts_node_has_error(root)) return "";
  // Descend into the first child that has an error until the node itself is the error. The
  // cursor walks siblings in constant time each, and the loop needs no stack however deep the
  // tree is.
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  TSNode node = root;
  while (!ts_node_is_missing(node) && std::string_view(ts_node_type(node)) != "ERROR") {
    if (!ts_tree_cursor_goto_first_child(&cursor)) break;
    bool found = false;
    do {
      TSNode child = ts_tree_cursor_current_node(&cursor);
      if (ts_node_has_error(child)) {
        node = child;
        found = true;
        break;
      }
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
    if (!found) break;
  }
  ts_tree_cursor_delete(&cursor);
  TSPoint at = ts_node_start_point(node);
  std::string what = ts_node_is_missing(node)
                         ? std::string("syntax error (missing \"") + ts_node_type(node) + "\")"
                         : "syntax error";
  return path + ":" + std::to_string(at.row + 1) + ":" + std::to_string(at.column + 1) + ": " +
         what;
}

SourceRunResult RunSourceFrontEnds(const SourceListing& listing, const SourceRunOptions& options,
                                   GraphMerger& merger, Progress& progress) {
  SourceRunResult result;
  result.leftOut = listing.leftOut;
  const std::vector<SourceFile>& files = listing.sources;

  // One front end per language that has files, in registry order.
  std::map<const Language*, std::unique_ptr<FrontEnd>> frontEnds;
  for (const SourceFile& f : files) {
    if (frontEnds.find(f.language) == frontEnds.end()) {
      frontEnds.emplace(f.language, f.language->create(options.settings));
    }
  }

  std::vector<Slot> slots(files.size());
  std::mutex mutex;
  parallelFor(files.size(), options.jobs, [&](std::size_t i) {
    thread_local std::unique_ptr<Parsers> parsers;
    if (parsers == nullptr) parsers = std::make_unique<Parsers>();
    collectFile(files[i], *frontEnds.at(files[i].language), options, *parsers, slots[i]);
    std::lock_guard<std::mutex> lock(mutex);
    progress.UnitDone();
  });

  // Merges one part of file i's result; the last part (`last`) also lists its unresolved sites,
  // those of every part sorted together.
  auto mergePart = [&](std::size_t i, FileResult&& fileResult, bool last) {
    Slot& slot = slots[i];
    const SourceFile& file = files[i];
    fileResult.facts.mainFile = file.path;
    fileResult.facts.projectFiles = {file.path};
    fileResult.facts.language = std::string(file.language->name);
    for (DeclFact& d : fileResult.facts.decls) {
      if (d.language.empty() && d.nodeType != "external") d.language = fileResult.facts.language;
    }
    for (UnresolvedCall& u : fileResult.unresolved) slot.pending.push_back(std::move(u));
    if (last) {
      std::sort(slot.pending.begin(), slot.pending.end(),
                [](const UnresolvedCall& a, const UnresolvedCall& b) {
                  return std::tie(a.line, a.column, a.callee) <
                         std::tie(b.line, b.column, b.callee);
                });
      for (const UnresolvedCall& u : slot.pending) {
        slot.unresolved.push_back(file.path + ":" + std::to_string(u.line) + ":" +
                                  std::to_string(u.column) + ": " + u.callee);
      }
      slot.pending.clear();
    }
    std::lock_guard<std::mutex> lock(mutex);
    LanguageStats& stats = result.languages[std::string(file.language->name)];
    if (last) ++stats.files;
    stats.callSites += fileResult.callSites;
    stats.resolvedCalls += fileResult.resolvedCalls;
    merger.Add(std::move(fileResult.facts));
  };

  for (auto& [language, frontEnd] : frontEnds) {
    std::vector<const FileSummary*> summaries;
    std::vector<std::string> paths;
    std::vector<std::size_t> slotOf;  // per summary: its file's slot
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i].language != language || slots[i].summary == nullptr) continue;
      summaries.push_back(slots[i].summary.get());
      paths.push_back(files[i].path);
      slotOf.push_back(i);
    }
    if (options.jobs >= 2) {
      // The parts handed over are merged on a second thread while Link goes on.
      PartMerger parts(
          [&](std::size_t i, FileResult&& part) { mergePart(slotOf[i], std::move(part), false); });
      frontEnd->LinkHanding(summaries, paths, [&](std::size_t i, FileResult&& part) {
        parts.Hand(i, std::move(part));
      });
    } else {
      frontEnd->LinkHanding(summaries, paths, [&](std::size_t i, FileResult&& part) {
        mergePart(slotOf[i], std::move(part), false);
      });
    }
    for (std::string& p : frontEnd->LinkProblems()) result.configProblems.push_back(std::move(p));
  }
  std::sort(result.configProblems.begin(), result.configProblems.end());

  parallelFor(files.size(), options.jobs, [&](std::size_t i) {
    Slot& slot = slots[i];
    if (slot.summary == nullptr) return;
    const SourceFile& file = files[i];
    FileResult fileResult;
    frontEnds.at(file.language)->Resolve(*slot.summary, file.path, fileResult);
    slot.summary.reset();
    mergePart(i, std::move(fileResult), true);
  });

  for (Slot& slot : slots) {
    if (slot.generated) ++result.leftOut[std::string(kLeftOutGenerated)];
    if (slot.tooLarge) ++result.leftOut[std::string(kLeftOutTooLarge)];
    if (slot.hasProblem) result.problems.push_back(std::move(slot.problem));
    for (std::string& u : slot.unresolved) result.unresolved.push_back(std::move(u));
  }
  for (const auto& [name, stats] : result.languages) result.filesIndexed += stats.files;
  return result;
}

}  // namespace corvane::extract
