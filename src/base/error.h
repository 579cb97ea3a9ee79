// Errors are values. An Error is either empty (no error) or refers to an immutable detail
// object whose Text() is the whole message. Wrapping keeps the inner error reachable as the
// cause, so a typed error (an AlgorithmError, say) can be found again through any number of
// "context: %w" layers with Find<T>().
#ifndef CORVANE_BASE_ERROR_H_
#define CORVANE_BASE_ERROR_H_

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace corvane::base {

class Error;

// The polymorphic payload of an error. Subclass it for typed errors.
class ErrorDetail {
 public:
  virtual ~ErrorDetail() = default;
  virtual std::string Text() const = 0;
  // The wrapped error, or nullptr for a leaf.
  virtual const Error* Cause() const { return nullptr; }
};

class Error {
 public:
  Error() = default;  // no error
  explicit Error(std::shared_ptr<const ErrorDetail> detail) : detail_(std::move(detail)) {}

  // A leaf error with the given text.
  static Error New(std::string text);
  // An error whose text is prefix + cause.Text() ("failed to read nodes file: " + cause), with
  // the cause kept reachable.
  static Error Wrap(std::string prefix, Error cause);

  explicit operator bool() const { return detail_ != nullptr; }
  std::string Text() const { return detail_ ? detail_->Text() : std::string(); }
  const Error* Cause() const { return detail_ ? detail_->Cause() : nullptr; }
  const ErrorDetail* Detail() const { return detail_.get(); }

  // The first detail of type T along the cause chain, or nullptr.
  template <class T>
  const T* Find() const {
    for (const Error* e = this; e != nullptr && *e; e = e->Cause()) {
      if (const T* t = dynamic_cast<const T*>(e->detail_.get())) return t;
    }
    return nullptr;
  }

 private:
  std::shared_ptr<const ErrorDetail> detail_;
};

// A value or an error. Construct from either; ok() tells which.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design
  bool ok() const { return !error_; }
  const Error& error() const { return error_; }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace corvane::base

#endif  // CORVANE_BASE_ERROR_H_
