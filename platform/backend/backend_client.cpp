/*
 * Turns a reply that failed to decode into an Unavailable error carrying the decoder's message and
 * the operation's name.
 */
#include "platform/backend.h"

namespace skirmish {

BackendError unreadableReply(std::string_view operation, const Status& problem) {
  BackendError error =
      backendError(BackendErrorCode::Unavailable, "the backend's reply was unreadable: " + problem.error());
  error.operation = std::string(operation);
  return error;
}

}  // namespace skirmish
