#pragma once
// A small result type (g++ 12 has no std::expected). Bad data returns one of these with a
// message that names the fix; programming errors are asserts instead.

#include <optional>
#include <string>
#include <utility>

#include "common/invariant.h"

namespace skirmish {

class [[nodiscard]] Status {
 public:
  static Status success() { return Status{}; }
  static Status failure(std::string message) { return Status{std::move(message)}; }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Empty when ok.
  const std::string& error() const {
    static const std::string none;
    return error_ ? *error_ : none;
  }

 private:
  Status() = default;
  explicit Status(std::string message) : error_(std::move(message)) {}
  std::optional<std::string> error_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  static Result failure(std::string message) { return Result{Tag{}, std::move(message)}; }
  Result(const Status& failed) : error_(failed.error()) {}  // NOLINT: forwards a failure

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }
  // Asking a failure for its value breaks an invariant; the report names the caller.
  T& value(CodePlace where = {}) & {
    checkOk(where);
    return *value_;
  }
  const T& value(CodePlace where = {}) const& {
    checkOk(where);
    return *value_;
  }
  T&& value(CodePlace where = {}) && {
    checkOk(where);
    return std::move(*value_);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  Status status() const { return ok() ? Status::success() : Status::failure(error_); }

 private:
  struct Tag {};
  Result(Tag, std::string message) : error_(std::move(message)) {}
  void checkOk(CodePlace where) const {
    if (!ok()) invariantBroken("ok()", "the value of a failed result: " + error_, where);
  }
  std::optional<T> value_;
  std::string error_;
};

}  // namespace skirmish
