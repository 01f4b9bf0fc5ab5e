#pragma once
// The backend's operation table: every client operation by name, with its JSON request
// and reply. The embedded client goes through it, and the HTTP service maps one route to
// each entry, so both speak exactly the same protocol.

#include <span>
#include <string_view>

#include "platform/backend/backend_core.h"
#include "platform/backend/backend_error.h"
#include "platform/backend/protocol.h"

namespace skirmish {

// The names of protocol.h's operations ("SignInWithDeviceId", ...), in table order.
std::span<const std::string_view> backendOperations();

// Decodes the request of `operation`, runs it on the core and encodes the reply. A body
// that does not decode is InvalidRequest naming the field; an unknown name is
// UnknownOperation. The error's `operation` is set.
BackendResult<Json> dispatchJson(BackendCore& core, std::string_view operation, std::string_view ticket,
                                 const Json& request);

// The wire form of an error: {"Error": code name, "ErrorMessage": text}.
Json errorToJson(const BackendError& error);
BackendError errorFromJson(const Json& json);

}  // namespace skirmish
