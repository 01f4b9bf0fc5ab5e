#pragma once
// The one failure of a backend store, whatever database is behind it: the file or server
// could not be read or written. `what()` names the store and the database's own message.

#include <stdexcept>
#include <string>

namespace skirmish {

class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& message, bool retryable = false)
      : std::runtime_error(message), retryable_(retryable) {}
  // The transaction lost a race with another writer (a serialisation failure, a deadlock,
  // a unique key taken meanwhile) and may succeed when run again from its start.
  bool retryable() const { return retryable_; }

 private:
  bool retryable_;
};

}  // namespace skirmish
