#pragma once
// One operation's transaction, run again from its start when it lost a race with another
// writer (StoreError::retryable: PostgreSQL's serialisation failures, deadlocks and unique
// keys taken meanwhile), at most kStoreAttempts times. Any other store error, or the last
// lost race, is a StoreFailure. `body` returns a BackendResult<T>; a refusal rolls back.

#include <string>

#include "platform/backend/backend_error.h"
#include "platform/backend/backend_store.h"

namespace skirmish {

inline constexpr int kStoreAttempts = 5;

template <class T, class Body>
BackendResult<T> runTransaction(BackendStore& store, StoreTransaction::Kind kind, Body&& body) {
  for (int attempt = 1;; ++attempt) {
    try {
      StoreTransaction tx(store, kind);
      BackendResult<T> result = body();
      if (result.ok()) tx.commit();
      return result;
    } catch (const StoreError& e) {
      if (!e.retryable() || attempt == kStoreAttempts) {
        return backendError(BackendErrorCode::StoreFailure, std::string("the store failed: ") + e.what());
      }
    }
  }
}

}  // namespace skirmish
