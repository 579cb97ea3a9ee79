// Running git and reading its change listing.
//
// git is started with posix_spawnp and an argument vector, never through a shell, so paths and
// options reach it unchanged. Its standard output is read as it comes and handed on in chunks,
// so a long history is parsed while git still writes it and is never held whole; standard error
// is drained at the same time (a full stderr pipe would otherwise stall git) and only its tail
// is kept for messages.
//
// The listing is NUL-separated (-z), which leaves paths unquoted whatever their bytes. A record
// always starts with a digit or "-" (its added-lines count) and a commit header with \x01, so
// the two cannot be confused even for paths that start with odd bytes; only record tokens may
// carry the newline that git puts between a commit header and its first record. Paths inside a
// rename are taken as they are, since a path may itself begin with a newline.
#include "gitfreq/git_log.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "base/file_io.h"

extern char** environ;

namespace corvane::gitfreq {
namespace {

constexpr std::size_t kStderrKeep = 8192;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads both pipes until both are closed; stdout chunks go to `onOutput`, the stderr tail to
// `errText`.
void drain(int outFd, int errFd, const std::function<void(std::string_view)>& onOutput,
           std::string& errText) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string buffer(1 << 16, '\0');
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        closeFd(fds[i].fd);
        --open;
        continue;
      }
      std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
      if (i == 0) {
        onOutput(chunk);
      } else {
        errText += chunk;
        if (errText.size() > 2 * kStderrKeep) errText.erase(0, errText.size() - kStderrKeep);
      }
    }
  }
}

bool parseCount(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

}  // namespace

base::Result<GitExit> RunGit(const std::vector<std::string>& args,
                             const std::function<void(std::string_view)>& onOutput) {
  std::vector<std::string> argvStrings;
  argvStrings.reserve(args.size() + 1);
  argvStrings.emplace_back("git");
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argvStrings.size() + 1);
  for (std::string& arg : argvStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    return base::Error::New("cannot run git: " + base::SystemReason(errno));
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    int code = errno;
    closeFd(outPipe[0]);
    closeFd(outPipe[1]);
    return base::Error::New("cannot run git: " + base::SystemReason(code));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  closeFd(outPipe[1]);
  closeFd(errPipe[1]);
  if (rc != 0) {
    closeFd(outPipe[0]);
    closeFd(errPipe[0]);
    if (rc == ENOENT) return base::Error::New("git is not installed or not on PATH");
    return base::Error::New("cannot run git: " + base::SystemReason(rc));
  }

  GitExit exit;
  drain(outPipe[0], errPipe[0], onOutput, exit.stderrText);
  closeFd(outPipe[0]);
  closeFd(errPipe[0]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return base::Error::New("cannot run git: " + base::SystemReason(errno));
  }
  exit.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return exit;
}

std::string GitComplaint(std::string_view stderrText) {
  // The last "fatal:" or "error:" line says why git gave up; failing that, the last line.
  std::string_view best;
  std::string_view last;
  while (!stderrText.empty()) {
    std::size_t end = stderrText.find('\n');
    std::string_view line = stderrText.substr(0, end);
    stderrText.remove_prefix(end == std::string_view::npos ? stderrText.size() : end + 1);
    if (line.empty()) continue;
    last = line;
    if (line.starts_with("fatal: ") || line.starts_with("error: ")) best = line.substr(7);
  }
  return std::string(best.empty() ? last : best);
}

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
