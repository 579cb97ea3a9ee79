// The parsing floor for bench/compare: reads each given JSON file with simdjson's On-Demand API
// and walks every value of it (keys and strings unescaped, numbers converted), doing nothing
// else. A complete corvane run is compared against the time this takes on the same files.
//   parse_only FILE...
// Numbers are converted as doubles (integers too): enough to touch every digit, and what a
// reader that keeps no integer distinction would do.
//
// The floor should be simdjson at its best: each file is mapped, not copied (the bytes past its
// end that simdjson may read are an anonymous zero mapping laid right behind it), and the build
// compiles this file for the host processor, since On-Demand picks its kernel at compile time.
// The kernel in use is printed.
#include <fcntl.h>
#include <simdjson.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

struct Walk {
  std::uint64_t strings = 0;
  std::uint64_t bytes = 0;
  double numbers = 0.0;
};

simdjson::error_code walkValue(simdjson::ondemand::value value, Walk& walk);

simdjson::error_code walkObject(simdjson::ondemand::object object, Walk& walk) {
  for (auto field : object) {
    std::string_view key;
    if (auto error = field.unescaped_key().get(key)) return error;
    walk.bytes += key.size();
    simdjson::ondemand::value value;
    if (auto error = field.value().get(value)) return error;
    if (auto error = walkValue(value, walk)) return error;
  }
  return simdjson::SUCCESS;
}

simdjson::error_code walkArray(simdjson::ondemand::array array, Walk& walk) {
  for (auto element : array) {
    simdjson::ondemand::value value;
    if (auto error = element.get(value)) return error;
    if (auto error = walkValue(value, walk)) return error;
  }
  return simdjson::SUCCESS;
}

simdjson::error_code walkValue(simdjson::ondemand::value value, Walk& walk) {
  simdjson::ondemand::json_type type;
  if (auto error = value.type().get(type)) return error;
  switch (type) {
    case simdjson::ondemand::json_type::object: {
      simdjson::ondemand::object object;
      if (auto error = value.get_object().get(object)) return error;
      return walkObject(object, walk);
    }
    case simdjson::ondemand::json_type::array: {
      simdjson::ondemand::array array;
      if (auto error = value.get_array().get(array)) return error;
      return walkArray(array, walk);
    }
    case simdjson::ondemand::json_type::string: {
      std::string_view text;
      if (auto error = value.get_string().get(text)) return error;
      ++walk.strings;
      walk.bytes += text.size();
      return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::number: {
      double number = 0.0;
      if (auto error = value.get_double().get(number)) return error;
      walk.numbers += number;
      return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::boolean: {
      bool flag = false;
      if (auto error = value.get_bool().get(flag)) return error;
      walk.bytes += flag ? 1 : 0;
      return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::null:
      return value.is_null().error();
  }
  return simdjson::SUCCESS;
}

// A read-only mapping of the file followed by at least SIMDJSON_PADDING readable zero bytes.
class PaddedMapping {
 public:
  explicit PaddedMapping(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<std::size_t>(st.st_size);
      const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      mapped_ = (size_ + simdjson::SIMDJSON_PADDING + page - 1) / page * page;
      void* base = ::mmap(nullptr, mapped_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (base != MAP_FAILED &&
          (size_ == 0 ||
           ::mmap(base, size_, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) != MAP_FAILED)) {
        data_ = static_cast<const char*>(base);
        ::madvise(base, size_, MADV_SEQUENTIAL);
      } else if (base != MAP_FAILED) {
        ::munmap(base, mapped_);
      }
    }
    ::close(fd);
  }
  ~PaddedMapping() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), mapped_);
  }
  PaddedMapping(const PaddedMapping&) = delete;
  PaddedMapping& operator=(const PaddedMapping&) = delete;

  bool ok() const { return data_ != nullptr; }
  simdjson::padded_string_view view() const {
    return simdjson::padded_string_view(data_, size_, mapped_);
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

#define CORVANE_STRINGIFY2(x) #x
#define CORVANE_STRINGIFY(x) CORVANE_STRINGIFY2(x)
// The kernel this file's On-Demand code was compiled for.
constexpr const char* kKernel = CORVANE_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: parse_only FILE...\n");
    return 2;
  }
  simdjson::ondemand::parser parser;
  Walk walk;
  for (int i = 1; i < argc; ++i) {
    PaddedMapping input(argv[i]);
    if (!input.ok()) {
      std::fprintf(stderr, "%s: cannot map\n", argv[i]);
      return 1;
    }
    simdjson::ondemand::document doc;
    simdjson::ondemand::value root;
    simdjson::error_code error = parser.iterate(input.view()).get(doc);
    if (!error) error = doc.get_value().get(root);
    if (!error) error = walkValue(root, walk);
    if (error) {
      std::fprintf(stderr, "%s: %s\n", argv[i], simdjson::error_message(error));
      return 1;
    }
  }
  std::printf("kernel %s strings %llu string bytes %llu number sum %g\n", kKernel,
              static_cast<unsigned long long>(walk.strings),
              static_cast<unsigned long long>(walk.bytes), walk.numbers);
  return 0;
}
