// POSIX file access with Go-style error texts ("open x: permission denied"), which the loader and
// the configuration wrap in their own messages.
#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace corvane::base {
namespace {

Error systemError(std::string_view op, const std::string& path, int code) {
  return Error::New(std::string(op) + " " + path + ": " + SystemReason(code));
}

}  // namespace

std::string SystemReason(int code) {
  std::string reason = std::strerror(code);
  // tolower is undefined for negative values, hence the cast to unsigned char.
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

PathStatus QueryPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return PathStatus::kExists;
  // A path that runs through a regular file fails with ENOTDIR and so counts as kOtherError, not
  // as missing.
  return errno == ENOENT ? PathStatus::kNotExist : PathStatus::kOtherError;
}

Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError("open", path, errno);
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // The size is only a hint that saves reallocations; the loop below reads until end of file, so
    // a file that grows or shrinks meanwhile is still handled.
    data.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return systemError("read", path, code);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

Error CreateDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return {};
  std::string current;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    // Each round takes a longer prefix: "/a/b" gives "", "/a" and "/a/b", and the empty one is
    // skipped.
    current = path.substr(0, slash);
    pos = slash + 1;
    if (current.empty() || current == "." || current == "..") continue;
    if (::mkdir(current.c_str(), mode) != 0 && errno != EEXIST) {
      return systemError("mkdir", current, errno);
    }
    if (slash == path.size()) break;
  }
  struct stat st {};
  // mkdir reports EEXIST for a regular file as well, so the loop alone does not prove that the
  // path is a directory.
  if (::stat(path.c_str(), &st) != 0) return systemError("stat", path, errno);
  if (!S_ISDIR(st.st_mode)) return systemError("mkdir", path, ENOTDIR);
  return {};
}

Error ReplaceFile(const std::string& path, const std::string& content, mode_t mode) {
  std::size_t slash = path.rfind('/');
  // "x" gives ".", "/x" gives "/" and "a/x" gives "a". The temporary file must share the target's
  // directory because rename cannot cross file systems.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string tmpl = dir + "/.corvane-tmp-XXXXXX";
  // mkstemp fills in the X's in place, so from here on tmpl holds the real name that unlink and
  // rename need.
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return systemError("open", path, errno);
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      ::unlink(tmpl.c_str());
      return systemError("write", path, code);
    }
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // A new file gets `mode` (less the umask, as a plain create would); a replaced file keeps the
  // permission bits it had.
  struct stat old {};
  mode_t finalMode = mode;
  if (::stat(path.c_str(), &old) == 0) {
    finalMode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    // fchmod ignores the umask, so it is applied by hand: 0666 with a umask of 022 gives 0644.
    finalMode = mode & ~mask;
  }
  // The data is synced before the rename, so that after a crash the target's name does not refer
  // to content that never reached the disk.
  if (::fchmod(fd, finalMode) != 0 || ::fsync(fd) != 0) {
    int code = errno;
    ::close(fd);
    ::unlink(tmpl.c_str());
    return systemError("write", path, code);
  }
  // close can still report a delayed write error, so the target is replaced only after it
  // succeeds.
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(tmpl.c_str());
    return systemError("write", path, code);
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(tmpl.c_str());
    return systemError("rename", path, code);
  }
  return {};
}

Error WriteToStdout(std::ostream& out, const std::string& text) {
  out.clear();
  // Cleared so that a nonzero errno after a failure does not stem from an earlier call.
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (out.good()) return {};
  int code = errno;
  return Error::New("write /dev/stdout: " +
                    (code != 0 ? SystemReason(code) : std::string("write failed")));
}

}  // namespace corvane::base
