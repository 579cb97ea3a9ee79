// Read-only access to a whole input file as one byte range. A regular file is mapped into memory
// and pages that the reader has passed can be dropped again, so even a huge input never needs
// to be resident whole; anything that cannot be mapped (pipes, terminals, /dev/stdin, empty or
// special files) is read into memory instead. Errors read like the other file functions
// ("open x: permission denied", "read x: is a directory").
#ifndef CORVANE_BASE_MAPPED_FILE_H_
#define CORVANE_BASE_MAPPED_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvane::base {

class InputFile {
 public:
  static Result<InputFile> Open(const std::string& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  std::string_view data() const { return data_; }

  // Drops the resident pages wholly before `offset` (a mapped file only). The bytes stay
  // readable: touching them again reads them back from the file.
  void ReleaseBefore(std::size_t offset);

  // A JsonReader release hook for an InputFile passed as the context.
  static void ReleaseHook(void* self, std::size_t offset) {
    static_cast<InputFile*>(self)->ReleaseBefore(offset);
  }

 private:
  InputFile() = default;
  void reset();

  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::size_t released_ = 0;
  std::string buffer_;  // the content when it was read rather than mapped
  std::string_view data_;
};

}  // namespace corvane::base

#endif  // CORVANE_BASE_MAPPED_FILE_H_
