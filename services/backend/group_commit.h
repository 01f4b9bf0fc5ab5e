#pragma once
// The server's writes, committed together. Operations that change the store queue here
// and one thread runs them on its own core, each in a savepoint of one shared transaction,
// then commits the lot with one sync of the disk. A caller gets its answer only after the
// commit that holds its write is durable, so no reply reports a write a power cut could
// still lose; one sync simply serves many requests. A refusal undoes only its own
// savepoint. When a commit fails, every write of it fails with StoreFailure and none of
// them happened; refusals keep their answers (they changed nothing either way).
//
// A batch takes what queued while the previous one ran (never waits for more), up to
// `maxBatch`; with 1 each write commits alone.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/backend/backend_core.h"

namespace skirmish {

struct CommitOutcome {
  BackendResult<Json> result;
  std::string accountId;  // the account the operation acted for, for the log
};

class GroupCommit {
 public:
  GroupCommit(std::unique_ptr<BackendCore> core, std::size_t maxBatch);
  // Runs what is queued, then stops.
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Runs one operation (dispatchJson's arguments) and returns once its write is durable.
  // Blocks the calling thread; safe from any number of threads.
  CommitOutcome run(std::string_view operation, std::string_view ticket, const Json& request);

  // Commits tried, and the operations they held (writes per sync: their ratio).
  std::uint64_t commits() const { return commits_.load(std::memory_order_relaxed); }
  std::uint64_t operations() const { return operations_.load(std::memory_order_relaxed); }

 private:
  struct Job {
    std::string_view operation;
    std::string_view ticket;
    const Json* request;
    std::optional<CommitOutcome> outcome;
    std::binary_semaphore ready{0};
  };

  void work();
  void runBatch(std::span<Job* const> jobs);

  std::unique_ptr<BackendCore> core_;
  std::size_t maxBatch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job*> queue_;
  bool stopping_ = false;
  std::atomic<std::uint64_t> commits_{0};
  std::atomic<std::uint64_t> operations_{0};
  std::thread thread_;
};

}  // namespace skirmish
