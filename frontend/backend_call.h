#pragma once
// A backend call made on behalf of a component: its callbacks run only while the
// component lives (a reply that arrives after a scene change, or after a newer instance
// replaced it, is dropped), and every error is logged as "<what>: <report>" before the
// component's error handler, if any, sees it.
//
//   callBackend(*this, "get inventory", GetInventoryRequest{},
//               [](RunState& self, const GetInventoryReply& r) { ... });
//
// A world without a BackendClient answers every call with Unavailable, a frame later.

#include <functional>
#include <string>
#include <type_traits>

#include "platform/backend.h"
#include "platform/engine.h"

namespace skirmish {

template <class C, class Request>
void callBackend(C& owner, std::string what, const Request& request,
                 std::type_identity_t<std::function<void(C&, const typename Request::Reply&)>> onSuccess,
                 std::type_identity_t<std::function<void(C&, const BackendError&)>> onError = {}) {
  Ref<C> ref(owner);
  auto fail = [ref, what, onError](const BackendError& error) {
    C* self = ref.get();
    if (self == nullptr) return;
    self->world().log().warn("{}: {}", what, error.report());
    if (onError) onError(*self, error);
  };
  BackendClient* backend = owner.world().template system<BackendClient>();
  if (backend == nullptr) {
    BackendError error = backendError(BackendErrorCode::Unavailable, "this world has no backend");
    error.operation = std::string(Request::kOperation);
    owner.world().post([fail, error] { fail(error); });
    return;
  }
  backend->call(
      request,
      [ref, onSuccess](const typename Request::Reply& reply) {
        if (C* self = ref.get(); self != nullptr && onSuccess) onSuccess(*self, reply);
      },
      fail);
}

}  // namespace skirmish
