// The parser of git's change listing.
//
// The listing is NUL-separated (-z), which leaves paths unquoted whatever their bytes. A record
// always starts with a digit or "-" (its added-lines count) and a commit header with \x01, so
// the two cannot be confused even for paths that start with odd bytes; only record tokens may
// carry the newline that git puts between a commit header and its first record. Paths inside a
// rename are taken as they are, since a path may itself begin with a newline.
#include "gitfreq/git_log.h"

#include <charconv>

namespace corvane::gitfreq {
namespace {

bool parseCount(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

}  // namespace

void NumstatParser::Feed(std::string_view chunk) {
  while (!chunk.empty()) {
    std::size_t nul = chunk.find('\0');
    if (nul == std::string_view::npos) {
      pending_ += chunk;
      return;
    }
    if (pending_.empty()) {
      token(chunk.substr(0, nul));
    } else {
      pending_ += chunk.substr(0, nul);
      token(pending_);
      pending_.clear();
    }
    chunk.remove_prefix(nul + 1);
  }
}

base::Error NumstatParser::Finish() {
  if (!error_ && (!pending_.empty() || state_ != State::kRecord)) {
    fail("output ends in the middle of a record");
  }
  return error_;
}

void NumstatParser::fail(std::string_view what) {
  if (!error_) error_ = base::Error::New("unexpected git log output: " + std::string(what));
}

void NumstatParser::token(std::string_view text) {
  if (error_) return;
  switch (state_) {
    case State::kOldPath:
      oldPath_.assign(text);
      state_ = State::kNewPath;
      return;
    case State::kNewPath:
      sink_.AddChange(text, oldPath_, added_, deleted_);
      state_ = State::kRecord;
      return;
    case State::kRecord:
      break;
  }
  if (!text.empty() && text[0] == '\x01') {
    std::int64_t time = 0;
    std::string_view digits = text.substr(1);
    std::string_view hash;
    bool merge = false;
    if (std::size_t space = digits.find(' '); space != std::string_view::npos) {
      hash = digits.substr(space + 1);
      digits = digits.substr(0, space);
      if (std::size_t end = hash.find(' '); end != std::string_view::npos) {
        std::string_view parents = hash.substr(end + 1);
        hash = hash.substr(0, end);
        merge = parents.find(' ') != std::string_view::npos;
      }
    }
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    if (!parseCount(digits, time)) return fail("bad commit time");
    sink_.BeginCommit(negative ? -time : time, hash, merge);
    inCommit_ = true;
    return;
  }
  if (!text.empty() && text[0] == '\n') text.remove_prefix(1);
  if (!inCommit_) return fail("a file record before any commit");
  std::size_t tab1 = text.find('\t');
  std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : text.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return fail("a file record without its counts");
  std::string_view addedText = text.substr(0, tab1);
  std::string_view deletedText = text.substr(tab1 + 1, tab2 - tab1 - 1);
  std::string_view path = text.substr(tab2 + 1);
  if (addedText == "-" && deletedText == "-") {  // binary: a change without line counts
    added_ = 0;
    deleted_ = 0;
  } else if (!parseCount(addedText, added_) || !parseCount(deletedText, deleted_)) {
    return fail("bad line counts");
  }
  if (path.empty()) {
    state_ = State::kOldPath;  // a rename: old and new path follow as tokens of their own
    return;
  }
  sink_.AddChange(path, {}, added_, deleted_);
}

}  // namespace corvane::gitfreq
