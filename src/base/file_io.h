// File-system access kept apart from parsing: the status query that tells "does not exist" from
// other failures, reading a whole (small) file, creating directories, and replacing a file's
// content safely. System errors read like "open cfg.yaml: permission denied" (the operation, the
// path, the system's reason in lower case).
#ifndef CORVANE_BASE_FILE_IO_H_
#define CORVANE_BASE_FILE_IO_H_

#include <sys/types.h>

#include <ostream>
#include <string>

#include "base/error.h"

namespace corvane::base {

enum class PathStatus {
  kExists,
  kNotExist,    // the path, or a directory on it, does not exist
  kOtherError,  // the query failed for another reason (access denied, name too long, ...)
};

PathStatus QueryPath(const std::string& path);

// The system's reason for errno `code`, starting in lower case ("no such file or directory").
std::string SystemReason(int code);

// Reads the whole file. Directories and other non-regular files that cannot be read fail with
// the system's reason ("read x: is a directory").
Result<std::string> ReadFile(const std::string& path);

// Creates the directory and every missing parent with the given permission bits; an existing
// directory is fine; an empty path means the current directory.
Error CreateDirectories(const std::string& path, mode_t mode);

// Writes `content` as the whole new content of `path` (permission bits `mode` for a new file).
// The text goes to a temporary file in the same directory, which is then renamed over the
// target, so an existing file stays whole until the new content is complete.
Error ReplaceFile(const std::string& path, const std::string& content, mode_t mode);

// Writes `text` to `out` (standard output) in one call and flushes it. On failure the error
// reads "write /dev/stdout: <the system's reason>" when the failed write left one.
Error WriteToStdout(std::ostream& out, const std::string& text);

}  // namespace corvane::base

#endif  // CORVANE_BASE_FILE_IO_H_
