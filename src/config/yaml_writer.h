// The YAML text of a Config record: block style, 4-space indentation, every field in declared
// order, strings quoted exactly when a plain form would not read back as the same string.
#ifndef CORVANE_CONFIG_YAML_WRITER_H_
#define CORVANE_CONFIG_YAML_WRITER_H_

#include <string>

#include "base/error.h"
#include "config/config.h"

namespace corvane::config::internal {

// The whole file text, or an error for a value YAML cannot carry (a string that is not UTF-8).
base::Result<std::string> EncodeConfig(const Config& config);

}  // namespace corvane::config::internal

#endif  // CORVANE_CONFIG_YAML_WRITER_H_
