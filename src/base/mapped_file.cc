// Whole-file input by mmap, falling back to plain reads. The mapping is private and read-only,
// so MADV_DONTNEED on consumed pages only unmaps them (they would be read from the file again
// if touched); that keeps the resident size of a large input near the size of the part being
// read. A file is opened once and mapped from the same descriptor, so what is read is what was
// opened. A regular file that reports size 0 is read rather than mapped, because some (procfs)
// have content despite their size.
#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/file_io.h"

namespace corvane::base {
namespace {

Error systemError(const char* op, const std::string& path, int code) {
  return Error::New(std::string(op) + " " + path + ": " + SystemReason(code));
}

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

Result<InputFile> InputFile::Open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError("open", path, errno);
  InputFile file;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      ::madvise(map, size, MADV_SEQUENTIAL);
      ::close(fd);
      file.map_ = map;
      file.mapSize_ = size;
      file.data_ = std::string_view(static_cast<const char*>(map), size);
      return file;
    }
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return systemError("read", path, code);
    }
    if (n == 0) break;
    file.buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  file.data_ = file.buffer_;
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    reset();
    map_ = std::exchange(other.map_, nullptr);
    mapSize_ = std::exchange(other.mapSize_, 0);
    released_ = std::exchange(other.released_, 0);
    bool ownBuffer = map_ == nullptr;
    buffer_ = std::move(other.buffer_);
    data_ = ownBuffer ? std::string_view(buffer_) : other.data_;
    other.data_ = {};
  }
  return *this;
}

InputFile::~InputFile() { reset(); }

void InputFile::reset() {
  if (map_ != nullptr) ::munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  released_ = 0;
  buffer_.clear();
  data_ = {};
}

void InputFile::ReleaseBefore(std::size_t offset) {
  if (map_ == nullptr) return;
  if (offset > mapSize_) offset = mapSize_;
  std::size_t end = offset / pageSize() * pageSize();
  if (end <= released_) return;
  ::madvise(static_cast<char*>(map_) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

}  // namespace corvane::base
