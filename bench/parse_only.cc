// The parsing floor for bench/compare: reads each given JSON file with simdjson's On-Demand API
// and walks every value of it (keys and strings unescaped, numbers converted), doing nothing
// else. A complete corvane run is compared against the time this takes on the same files.
//   parse_only FILE...
// Numbers are converted as doubles (integers too): enough to touch every digit, and what a
// reader that keeps no integer distinction would do.
#include <simdjson.h>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: parse_only FILE...\n");
    return 2;
  }
  simdjson::ondemand::parser parser;
  Walk walk;
  for (int i = 1; i < argc; ++i) {
    simdjson::padded_string json;
    if (auto error = simdjson::padded_string::load(argv[i]).get(json)) {
      std::fprintf(stderr, "%s: %s\n", argv[i], simdjson::error_message(error));
      return 1;
    }
    simdjson::ondemand::document doc;
    simdjson::ondemand::value root;
    simdjson::error_code error = parser.iterate(json).get(doc);
    if (!error) error = doc.get_value().get(root);
    if (!error) error = walkValue(root, walk);
    if (error) {
      std::fprintf(stderr, "%s: %s\n", argv[i], simdjson::error_message(error));
      return 1;
    }
  }
  std::printf("strings %llu string bytes %llu number sum %g\n",
              static_cast<unsigned long long>(walk.strings),
              static_cast<unsigned long long>(walk.bytes), walk.numbers);
  return 0;
}
