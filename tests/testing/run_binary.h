// Test helpers for end-to-end cases: run the real corvane binary with arguments, in a chosen
// working directory, and capture standard output, standard error and the exit status; make and
// clean up temporary directories; match the logger's date prefix.
#ifndef CORVANE_TESTS_TESTING_RUN_BINARY_H_
#define CORVANE_TESTS_TESTING_RUN_BINARY_H_

#include <string>
#include <vector>

namespace corvane::testing {

struct RunOutput {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;   // the signal that ended it, else 0
};

struct RunOptions {
  std::string cwd;           // empty: the test's own working directory
  std::string binary;        // empty: the corvane binary under test
  std::string stdoutPath;    // non-empty: standard output goes to this file (e.g. /dev/full)
  bool closeStdout = false;  // start the process with standard output closed
};

// Runs the binary with args (argv[0] is added: the binary's path unless argv0 is given).
RunOutput RunCorvane(const std::vector<std::string>& args, const RunOptions& options = {},
                     const std::string& argv0 = "");

// The path of a file under the source tree (e.g. "tests/testdata/x.json").
std::string SourcePath(const std::string& relative);

// The whole content of a file; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

// A fresh temporary directory, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file under the directory and returns its path.
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// True when `line` is "YYYY/MM/DD HH:MM:SS " followed by `message` and a newline.
bool IsFatalLine(const std::string& text, const std::string& message);

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_TESTING_RUN_BINARY_H_
