/*
 * Computes SHA-256 through OpenSSL's EVP interface and renders bytes as hex. Both digest functions
 * take a ready context from newContext, feed it the data and let finish extract the result. A
 * failure in either helper travels as a null context or an empty string, which Sha256 hands on as
 * an empty string and Sha256OfFile turns into an Error.
 */
#include "base/digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/file_io.h"

namespace corvane::base {
namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Context newContext() {
  Context ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // A context that cannot be initialised is freed here, so callers need only test for null.
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) ctx.reset();
  return ctx;
}

std::string finish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) return std::string();
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

std::string Sha256(std::string_view data) {
  Context ctx = newContext();
  if (!ctx || EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1) return std::string();
  return finish(ctx.get());
}

Result<std::string> Sha256OfFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::New("open " + path + ": " + SystemReason(errno));
  Context ctx = newContext();
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno.
      int code = errno;
      ::close(fd);
      return Error::New("read " + path + ": " + SystemReason(code));
    }
    if (n == 0) break;
    if (ctx) EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::string digest = ctx ? finish(ctx.get()) : std::string();
  if (digest.empty()) return Error::New("digest of " + path + " failed");
  return digest;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up would otherwise give a negative table index.
    auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

}  // namespace corvane::base
