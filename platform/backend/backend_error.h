#pragma once
// How a backend operation fails: a code to branch on, the message text the game reacts to
// ("User not found", "Name not available"), and a report for the log. Every refusal
// leaves the store unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/invariant.h"
#include "common/result.h"

namespace skirmish {

enum class BackendErrorCode {
  InvalidRequest,  // a field is missing, of the wrong type, malformed or out of range
  NotSignedIn,     // the session ticket is missing or unknown
  SessionExpired,  // the ticket was valid once; sign in again
  UnknownProject,
  UnknownOperation,
  AccountNotFound,   // message "User not found"
  NameNotAvailable,  // message "Name not available"
  ItemNotFound,
  CurrencyNotAccepted,  // the item has no price in that currency
  PriceMismatch,        // the price sent is not the catalogue's
  AlreadyOwned,
  InsufficientFunds,
  BalanceLimit,    // the balance would pass 2^31 - 1 (or go below 0 for an operator)
  GrantRefused,    // a grant the configuration does not allow
  AlreadyClaimed,  // the daily reward of this server day was taken
  RateLimited,     // too soon after the previous grant of that kind
  StoreFailure,    // the store could not be read or written
  Unavailable,     // the backend could not be reached, or its answer was unreadable
};

// "InvalidRequest", "NotSignedIn", ... (the wire form of the code).
std::string_view errorCodeName(BackendErrorCode code);
std::optional<BackendErrorCode> errorCodeFromName(std::string_view name);

struct BackendError {
  BackendErrorCode code = BackendErrorCode::InvalidRequest;
  std::string message;    // "User not found", "Name not available", or a sentence naming the fix
  std::string operation;  // the operation that failed ("SignInWithDeviceId"); set by clients

  // One line for the log: "SignInWithDeviceId: AccountNotFound: User not found".
  std::string report() const;
};

inline BackendError backendError(BackendErrorCode code, std::string message) {
  return BackendError{code, std::move(message), {}};
}

inline BackendError invalidRequest(const Status& problem) {
  return backendError(BackendErrorCode::InvalidRequest, problem.error());
}

// A reply or the error that replaced it.
template <class T>
class [[nodiscard]] BackendResult {
 public:
  BackendResult(T value) : value_(std::move(value)) {}             // NOLINT: implicit by design
  BackendResult(BackendError error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Asking a failure for its value, or a success for its error, breaks an invariant.
  const T& value(CodePlace where = {}) const& {
    checkOk(where);
    return *value_;
  }
  T& value(CodePlace where = {}) & {
    checkOk(where);
    return *value_;
  }
  T&& value(CodePlace where = {}) && {
    checkOk(where);
    return std::move(*value_);
  }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  const BackendError& error(CodePlace where = {}) const {
    if (!error_) invariantBroken("!ok()", "the error of a successful result", where);
    return *error_;
  }

 private:
  void checkOk(CodePlace where) const {
    if (!ok()) invariantBroken("ok()", "the value of a failed result: " + error_->report(), where);
  }
  std::optional<T> value_;
  std::optional<BackendError> error_;
};

}  // namespace skirmish
