// The worker pool. Parent and worker talk over one stream socket each (a socket, not a pipe,
// so that writes to a worker that died fail with an error instead of raising SIGPIPE): the
// parent sends a unit's number as 8 bytes, the worker answers with the length of the encoded
// facts (8 bytes) and the encoding. A worker whose socket closes before its answer is complete
// has died; its unit is reported with the signal or status that ended it.
//
// Workers are forked from the parent, which has not loaded any libclang state, and each creates
// its index when it starts. A worker leaves with _exit once its socket is closed, so nothing of
// the parent's (buffers, handlers at exit) runs twice.
//
// Units that never finish: each unit handed out gets a deadline, the parent's poll waits no
// longer than the nearest one, and a worker still busy past it is killed (SIGKILL, then reaped)
// and replaced, its unit reported with the time limit. A worker's standard input is /dev/null,
// so a unit that includes /dev/stdin reads an empty file instead of waiting on the user's
// terminal. A file without end (/dev/zero) fills memory far faster than any time limit runs out
// (over 1 GB a second), so a worker's address space is capped at half the machine's memory, far
// above what a real unit needs (about 130 MB for this repository's units): the worker fails there
// and its unit is reported, instead of the machine running out of memory. Sanitizer builds keep
// no cap: their shadow memory reserves terabytes of address space.
//
// For tests, CORVANE_EXTRACT_TEST_KILL=SUFFIX makes a worker kill itself with SIGKILL when it is
// given a unit whose source path ends in SUFFIX: the way a crash inside libclang looks to the
// parent.
// CORVANE_EXTRACT_TEST_EDIT=SUFFIX makes a worker append a line to the source of such a unit
// right after indexing it: a file changed while the run goes on.
#include "extract/clang/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_io.h"

namespace corvane::extract {
namespace {

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool endsWith(const std::string& text, const char* suffix) {
  return suffix != nullptr && *suffix != '\0' && text.size() >= std::strlen(suffix) &&
         text.compare(text.size() - std::strlen(suffix), std::string::npos, suffix) == 0;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_SANITIZED 1
#endif
#endif

// Standard input from /dev/null and the address space capped (see the file comment).
void confineWorker() {
  int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    if (null != STDIN_FILENO) ::close(null);
  }
#ifndef CORVANE_SANITIZED
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0) {
      rlim_t half = static_cast<rlim_t>(pages) * static_cast<rlim_t>(pageSize) / 2;
      if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > half) {
        limit.rlim_cur = half;
        ::setrlimit(RLIMIT_AS, &limit);
      }
    }
  }
#endif
}

[[noreturn]] void workerLoop(int fd, const std::vector<CompileCommand>& commands,
                             const IndexSettings& settings) {
  confineWorker();
  const char* killSuffix = std::getenv("CORVANE_EXTRACT_TEST_KILL");
  const char* editSuffix = std::getenv("CORVANE_EXTRACT_TEST_EDIT");
  {
    UnitIndexer indexer(settings);
    std::uint64_t unit = 0;
    while (readAll(fd, reinterpret_cast<char*>(&unit), sizeof unit)) {
      if (unit >= commands.size()) break;
      const std::string& file = commands[unit].file;
      if (endsWith(file, killSuffix)) ::raise(SIGKILL);
      std::string bytes = EncodeFacts(indexer.Index(commands[unit]));
      if (endsWith(file, editSuffix)) {
        base::Result<std::string> text = base::ReadFile(file);
        if (text.ok()) base::ReplaceFile(file, *text + "// edited during the run\n", 0644);
      }
      std::uint64_t size = bytes.size();
      if (!sendAll(fd, reinterpret_cast<const char*>(&size), sizeof size) ||
          !sendAll(fd, bytes.data(), bytes.size())) {
        break;
      }
    }
  }
  ::_exit(0);
}

using Clock = std::chrono::steady_clock;

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::int64_t unit = -1;  // the unit it is working on, -1 when idle
  Clock::time_point deadline;
  std::string buffer;
};

std::string deathReason(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return "the worker indexing this unit was lost";
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    return "the worker indexing this unit died (signal " + std::to_string(sig) +
           (name != nullptr ? std::string(": ") + name : std::string()) + ")";
  }
  return "the worker indexing this unit exited with status " +
         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

class Pool {
 public:
  Pool(const std::vector<CompileCommand>& commands, const IndexSettings& settings,
       std::int64_t timeoutSeconds, const UnitDone& done)
      : commands_(commands), settings_(settings), timeoutSeconds_(timeoutSeconds), done_(done) {}

  ~Pool() {
    for (Worker& w : workers_) retire(w);
  }

  base::Error Run(int jobs) {
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(jobs), commands_.size());
    workers_.resize(count);
    for (Worker& w : workers_) {
      if (base::Error error = start(w)) {
        if (started_ == 0) return error;
        break;
      }
      assign(w);
    }
    while (finished_ < commands_.size()) {
      std::vector<pollfd> fds;
      std::vector<Worker*> owners;
      for (Worker& w : workers_) {
        if (w.unit >= 0) {
          fds.push_back({w.fd, POLLIN, 0});
          owners.push_back(&w);
        }
      }
      if (fds.empty()) return base::Error::New("no worker left to index the remaining units");
      if (::poll(fds.data(), fds.size(), pollTimeout(owners)) < 0) {
        if (errno == EINTR) continue;
        return base::Error::New("poll: " + base::SystemReason(errno));
      }
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents != 0) receive(*owners[i]);
      }
      if (timeoutSeconds_ > 0) {
        Clock::time_point now = Clock::now();
        for (Worker& w : workers_) {
          if (w.unit >= 0 && w.deadline <= now) stop(w);
        }
      }
    }
    return base::Error();
  }

 private:
  // Milliseconds until the nearest deadline of the busy workers (rounded up), -1 for none.
  int pollTimeout(const std::vector<Worker*>& busy) const {
    if (timeoutSeconds_ <= 0) return -1;
    Clock::time_point nearest = Clock::time_point::max();
    for (const Worker* w : busy) nearest = std::min(nearest, w->deadline);
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 3600 * 1000));
  }

  base::Error start(Worker& w) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
      return base::Error::New("socketpair: " + base::SystemReason(errno));
    }
    pid_t pid = ::fork();
    if (pid < 0) {
      int code = errno;
      ::close(pair[0]);
      ::close(pair[1]);
      return base::Error::New("fork: " + base::SystemReason(code));
    }
    if (pid == 0) {
      ::close(pair[0]);
      for (Worker& other : workers_) {
        if (other.fd >= 0) ::close(other.fd);
      }
      workerLoop(pair[1], commands_, settings_);
    }
    ::close(pair[1]);
    w.pid = pid;
    w.fd = pair[0];
    w.unit = -1;
    w.buffer.clear();
    ++started_;
    return base::Error();
  }

  void retire(Worker& w) {
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
    if (w.pid > 0) {
      int status = 0;
      while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    w.pid = -1;
  }

  // Gives the worker the next unit, or lets it go when none is left.
  void assign(Worker& w) {
    w.unit = -1;
    if (next_ >= commands_.size()) {
      retire(w);
      return;
    }
    std::uint64_t unit = next_++;
    w.unit = static_cast<std::int64_t>(unit);
    w.buffer.clear();
    // Capped at about 30 years, so that the deadline stays within the clock's range.
    if (timeoutSeconds_ > 0) {
      w.deadline =
          Clock::now() + std::chrono::seconds(std::min<std::int64_t>(timeoutSeconds_, 1000000000));
    }
    // A failed send shows up as the worker's socket closing, handled in receive().
    sendAll(w.fd, reinterpret_cast<const char*>(&unit), sizeof unit);
  }

  void receive(Worker& w) {
    char chunk[65536];
    ssize_t n = ::read(w.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
      lost(w);
      return;
    }
    w.buffer.append(chunk, static_cast<std::size_t>(n));
    std::uint64_t size = 0;
    if (w.buffer.size() < sizeof size) return;
    std::memcpy(&size, w.buffer.data(), sizeof size);
    if (w.buffer.size() - sizeof size < size) return;
    UnitFacts facts;
    auto unit = static_cast<std::size_t>(w.unit);
    if (w.buffer.size() - sizeof size != size ||
        !DecodeFacts(std::string_view(w.buffer).substr(sizeof size), facts)) {
      facts = failedFacts(unit, "the worker indexing this unit sent an unreadable answer");
    }
    ++finished_;
    done_(unit, std::move(facts));
    assign(w);
  }

  UnitFacts failedFacts(std::size_t unit, std::string reason) {
    UnitFacts facts;
    facts.mainFile = commands_[unit].file;
    facts.failed = true;
    facts.errorCount = 1;
    facts.firstError = std::move(reason);
    return facts;
  }

  // Kills a worker past its unit's deadline; the unit is reported with the time limit.
  void stop(Worker& w) {
    ::kill(w.pid, SIGKILL);
    deathReason(w.pid);
    replace(w, "the worker indexing this unit ran past " + std::to_string(timeoutSeconds_) +
                   " s and was stopped");
  }

  void lost(Worker& w) { replace(w, deathReason(w.pid)); }

  // Reports the worker's unit as failed with `reason` and starts a new worker in its place.
  void replace(Worker& w, const std::string& reason) {
    ::close(w.fd);
    w.fd = -1;
    w.pid = -1;
    auto unit = static_cast<std::size_t>(w.unit);
    w.unit = -1;
    ++finished_;
    done_(unit, failedFacts(unit, reason));
    if (next_ < commands_.size() && !start(w)) assign(w);
  }

  const std::vector<CompileCommand>& commands_;
  const IndexSettings& settings_;
  std::int64_t timeoutSeconds_;
  const UnitDone& done_;
  std::vector<Worker> workers_;
  std::size_t next_ = 0;
  std::size_t finished_ = 0;
  std::size_t started_ = 0;
};

}  // namespace

base::Error RunWorkers(const std::vector<CompileCommand>& commands, int jobs,
                       const IndexSettings& settings, std::int64_t unitTimeoutSeconds,
                       const UnitDone& done) {
  if (commands.empty()) return base::Error();
  Pool pool(commands, settings, unitTimeoutSeconds, done);
  return pool.Run(jobs < 1 ? 1 : jobs);
}

}  // namespace corvane::extract
