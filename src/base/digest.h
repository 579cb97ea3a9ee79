// SHA-256 digests through OpenSSL's libcrypto (never hand-written cryptography): of a text, and
// of a file's content.
#ifndef CORVANE_BASE_DIGEST_H_
#define CORVANE_BASE_DIGEST_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace corvane::base {

// The 32-byte digest of `data`.
std::string Sha256(std::string_view data);

// The 32-byte digest of the file's content; an error when it cannot be read.
Result<std::string> Sha256OfFile(const std::string& path);

// Lower-case hexadecimal of `bytes`.
std::string Hex(std::string_view bytes);

}  // namespace corvane::base

#endif  // CORVANE_BASE_DIGEST_H_
