/*
 * Routes an operation given by name and JSON to the matching typed call on the core. kOperations
 * pairs each name with an instance of run(), which decodes the request, calls the core and encodes
 * the reply; dispatchJson() searches that table and puts the operation's name on any error.
 * errorToJson() and errorFromJson() are the two ends of the error format.
 */
#include "platform/backend/json_dispatch.h"

#include <array>

#include "common/utf8.h"
#include "platform/backend/validation.h"

namespace skirmish {

namespace {

// Bounds how much of an unknown name is repeated in the error; the cut is made before bad bytes
// are replaced.
constexpr std::size_t kMaxOperationNameBytes = 64;

using Handler = BackendResult<Json> (*)(BackendCore&, std::string_view, const Json&);

// The request type picks the fromJson and core.call overloads, so one template serves the whole
// table. A body that fails to decode never reaches the core.
template <class Request>
BackendResult<Json> run(BackendCore& core, std::string_view ticket, const Json& body) {
  Request request;
  if (Status s = fromJson(body, request); !s) {
    return backendError(BackendErrorCode::InvalidRequest, s.error());
  }
  auto reply = core.call(ticket, request);
  if (!reply) return reply.error();
  return toJson(reply.value());
}

struct Operation {
  std::string_view name;
  Handler handler;
};

template <class Request>
constexpr Operation entry() {
  return Operation{Request::kOperation, &run<Request>};
}

// A request type missing here is answered with UnknownOperation, and backendOperations() does not
// list it.
constexpr std::array kOperations{
    entry<SignInWithDeviceIdRequest>(), entry<SignInWithCustomIdRequest>(), entry<GetPlayerProfileRequest>(),
    entry<UpdateDisplayNameRequest>(),  entry<UpdatePlayerDataRequest>(),   entry<GetPlayerDataRequest>(),
    entry<GetTitleDataRequest>(),       entry<GetServerTimeRequest>(),      entry<GetCatalogueRequest>(),
    entry<GetInventoryRequest>(),       entry<AddCurrencyRequest>(),        entry<PurchaseItemRequest>(),
};

// Built from the table at compile time, so names and order cannot drift apart. It has static
// storage, which keeps the span from backendOperations() valid.
constexpr auto kNames = [] {
  std::array<std::string_view, kOperations.size()> names{};
  for (std::size_t i = 0; i < kOperations.size(); ++i) names[i] = kOperations[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> backendOperations() { return kNames; }

BackendResult<Json> dispatchJson(BackendCore& core, std::string_view operation, std::string_view ticket,
                                 const Json& request) {
  for (const Operation& op : kOperations) {
    if (op.name != operation) continue;
    auto result = op.handler(core, ticket, request);
    if (result.ok()) return result;
    BackendError error = result.error();
    error.operation = std::string(operation);
    return error;
  }
  // The name came from outside: cut, and with bad bytes replaced, never verbatim.
  const std::string shown = toValidUtf8(cutUtf8(operation, kMaxOperationNameBytes));
  BackendError error = backendError(BackendErrorCode::UnknownOperation, "no operation is called " + inQuotes(shown));
  error.operation = shown;
  return error;
}

// The error's operation is not part of the wire form, so it does not survive the round trip.
Json errorToJson(const BackendError& error) {
  return Json{{"Error", errorCodeName(error.code)}, {"ErrorMessage", error.message}};
}

BackendError errorFromJson(const Json& json) {
  BackendError error = backendError(BackendErrorCode::Unavailable, "the backend's error was unreadable");
  if (!json.is_object()) return error;
  const auto code = json.find("Error");
  const auto message = json.find("ErrorMessage");
  if (code == json.end() || !code->is_string() || message == json.end() || !message->is_string()) {
    return error;
  }
  // A code name this program does not know becomes Unavailable, but the message that came with it
  // is kept.
  error.code = errorCodeFromName(code->get<std::string>()).value_or(BackendErrorCode::Unavailable);
  error.message = message->get<std::string>();
  return error;
}

}  // namespace skirmish
