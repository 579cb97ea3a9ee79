// Running git as a child process.
//
// git is started with posix_spawnp and an argument vector, never through a shell, so paths and
// options reach it unchanged. Its standard output is read as it comes and handed on in chunks,
// so a long output is consumed while git still writes it and is never held whole; standard
// error is drained at the same time (a full stderr pipe would otherwise stall git) and only its
// tail is kept for messages.
#include "base/git_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_io.h"

extern char** environ;

namespace corvane::base {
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

}  // namespace

Result<GitExit> RunGit(const std::vector<std::string>& args,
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
    return Error::New("cannot run git: " + SystemReason(errno));
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    int code = errno;
    closeFd(outPipe[0]);
    closeFd(outPipe[1]);
    return Error::New("cannot run git: " + SystemReason(code));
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
    if (rc == ENOENT) return Error::New("git is not installed or not on PATH");
    return Error::New("cannot run git: " + SystemReason(rc));
  }

  GitExit exit;
  drain(outPipe[0], errPipe[0], onOutput, exit.stderrText);
  closeFd(outPipe[0]);
  closeFd(errPipe[0]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return Error::New("cannot run git: " + SystemReason(errno));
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

}  // namespace corvane::base
