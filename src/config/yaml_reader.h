// Reading a YAML configuration text onto a Config record: keys present in the text replace the
// record's values at every depth, absent and unknown keys leave them alone.
#ifndef CORVANE_CONFIG_YAML_READER_H_
#define CORVANE_CONFIG_YAML_READER_H_

#include <string_view>

#include "base/error.h"
#include "config/config.h"

namespace corvane::config::internal {

// Overlays the first YAML document of `text` on `config`. On failure `config` may be partly
// changed; callers discard it. Every value that does not fit its field's type is reported in
// one error ("yaml: unmarshal errors: line 3: cannot unmarshal !!str `abc` into int64; ...").
base::Error DecodeConfig(std::string_view text, Config& config);

}  // namespace corvane::config::internal

#endif  // CORVANE_CONFIG_YAML_READER_H_
