/*
 * Translates between error codes and their wire names, and formats an error as one log line. Both
 * directions scan the same table, so a name written by errorCodeName reads back through
 * errorCodeFromName as the same code.
 */
#include "platform/backend/backend_error.h"

#include <array>

namespace skirmish {

namespace {
struct CodeName {
  BackendErrorCode code;
  std::string_view name;
};
// The compiler does not ask for a row when BackendErrorCode gains a value: a code missing here
// would be written as "Unknown", which errorCodeFromName cannot turn back into a code.
constexpr std::array kCodeNames{
    CodeName{BackendErrorCode::InvalidRequest, "InvalidRequest"},
    CodeName{BackendErrorCode::NotSignedIn, "NotSignedIn"},
    CodeName{BackendErrorCode::SessionExpired, "SessionExpired"},
    CodeName{BackendErrorCode::UnknownProject, "UnknownProject"},
    CodeName{BackendErrorCode::UnknownOperation, "UnknownOperation"},
    CodeName{BackendErrorCode::AccountNotFound, "AccountNotFound"},
    CodeName{BackendErrorCode::NameNotAvailable, "NameNotAvailable"},
    CodeName{BackendErrorCode::ItemNotFound, "ItemNotFound"},
    CodeName{BackendErrorCode::CurrencyNotAccepted, "CurrencyNotAccepted"},
    CodeName{BackendErrorCode::PriceMismatch, "PriceMismatch"},
    CodeName{BackendErrorCode::AlreadyOwned, "AlreadyOwned"},
    CodeName{BackendErrorCode::InsufficientFunds, "InsufficientFunds"},
    CodeName{BackendErrorCode::BalanceLimit, "BalanceLimit"},
    CodeName{BackendErrorCode::GrantRefused, "GrantRefused"},
    CodeName{BackendErrorCode::AlreadyClaimed, "AlreadyClaimed"},
    CodeName{BackendErrorCode::RateLimited, "RateLimited"},
    CodeName{BackendErrorCode::StoreFailure, "StoreFailure"},
    CodeName{BackendErrorCode::Unavailable, "Unavailable"},
};
}  // namespace

std::string_view errorCodeName(BackendErrorCode code) {
  for (const auto& c : kCodeNames) {
    if (c.code == code) return c.name;
  }
  return "Unknown";
}

// The match is exact, case included; an unlisted name gives nullopt, not a default code.
std::optional<BackendErrorCode> errorCodeFromName(std::string_view name) {
  for (const auto& c : kCodeNames) {
    if (c.name == name) return c.code;
  }
  return std::nullopt;
}

std::string BackendError::report() const {
  std::string line;
  // Without an operation the line starts at the code: "AccountNotFound: User not found".
  if (!operation.empty()) line.append(operation).append(": ");
  line.append(errorCodeName(code)).append(": ").append(message);
  return line;
}

}  // namespace skirmish
