// Leaf and wrapping error details. Both are immutable once built, so errors can be copied and
// shared freely.
#include "base/error.h"

namespace corvane::base {
namespace {

class TextError final : public ErrorDetail {
 public:
  explicit TextError(std::string text) : text_(std::move(text)) {}
  std::string Text() const override { return text_; }

 private:
  std::string text_;
};

class WrappedError final : public ErrorDetail {
 public:
  WrappedError(std::string prefix, Error cause)
      : prefix_(std::move(prefix)), cause_(std::move(cause)) {}
  std::string Text() const override { return prefix_ + cause_.Text(); }
  const Error* Cause() const override { return &cause_; }

 private:
  std::string prefix_;
  Error cause_;
};

}  // namespace

Error Error::New(std::string text) { return Error(std::make_shared<TextError>(std::move(text))); }

Error Error::Wrap(std::string prefix, Error cause) {
  return Error(std::make_shared<WrappedError>(std::move(prefix), std::move(cause)));
}

}  // namespace corvane::base
