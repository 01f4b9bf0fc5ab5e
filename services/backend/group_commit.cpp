/*
 * Callers queue a pointer to a Job on their own stack and sleep on its semaphore, while one worker
 * thread takes jobs off the front in order, runs them on the core and then wakes their callers.
 * mutex_ covers queue_ and stopping_ but is not held while a batch runs, so new jobs can queue
 * meanwhile. An outcome written during a batch is provisional: a success turns into a store
 * failure if the transaction is lost, which is why no caller wakes before runBatch returns.
 */
#include "services/backend/group_commit.h"

#include <algorithm>

#include "platform/backend/json_dispatch.h"

namespace skirmish {

namespace {

BackendError storeFailure(std::string_view operation, std::string_view why) {
  BackendError e = backendError(BackendErrorCode::StoreFailure, "the store failed: " + std::string(why));
  e.operation = std::string(operation);
  return e;
}

}  // namespace

// A batch size of 0 is raised to 1; with 0 the worker would take no job and loop forever on a
// queue that never shrinks.
GroupCommit::GroupCommit(std::unique_ptr<BackendCore> core, std::size_t maxBatch)
    : core_(std::move(core)), maxBatch_(std::max<std::size_t>(maxBatch, 1)) {
  thread_ = std::thread([this] { work(); });
}

GroupCommit::~GroupCommit() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

CommitOutcome GroupCommit::run(std::string_view operation, std::string_view ticket, const Json& request) {
  // The job holds views and a pointer, not copies; they stay valid because this call waits until
  // the worker has finished with them.
  Job job{operation, ticket, &request, std::nullopt};
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&job);
  }
  wake_.notify_one();
  job.ready.acquire();
  return std::move(*job.outcome);
}

void GroupCommit::work() {
  std::vector<Job*> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Stopping ends the loop only once the queue is empty, so jobs queued before the stop still
      // get an answer.
      if (queue_.empty()) return;
      const std::size_t n = std::min(queue_.size(), maxBatch_);
      batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    runBatch(batch);
    operations_.fetch_add(batch.size(), std::memory_order_relaxed);
    for (Job* job : batch) job->ready.release();
  }
}

void GroupCommit::runBatch(std::span<Job* const> jobs) {
  BackendStore& store = core_->store();
  std::optional<StoreTransaction> tx;
  std::size_t first = 0;  // the first job the open transaction holds
  // The writes of jobs [first, end) are lost with their transaction: they fail.
  auto lose = [&](std::size_t end, std::string_view why) {
    for (std::size_t i = first; i < end; ++i) {
      if (jobs[i]->outcome->result.ok()) jobs[i]->outcome->result = storeFailure(jobs[i]->operation, why);
    }
    first = end;
    tx.reset();
  };
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // The database ends a transaction by itself after some I/O errors; the rest start a new one.
    if (tx && !store.inTransaction()) lose(i, "the transaction was rolled back");
    if (!tx) {
      try {
        // If jobs 0 to 2 ran and the transaction is found gone at job 3, lose(3) fails the
        // successes among 0 to 2, and job 3 opens a new transaction with first = 3.
        first = i;
        tx.emplace(store, StoreTransaction::Kind::Write);
      } catch (const StoreError& e) {
        jobs[i]->outcome = CommitOutcome{storeFailure(jobs[i]->operation, e.what()), {}};
        continue;
      }
    }
    Job& job = *jobs[i];
    BackendResult<Json> result = dispatchJson(*core_, job.operation, job.ticket, *job.request);
    job.outcome = CommitOutcome{std::move(result), core_->lastAccountId()};
  }
  if (!tx) return;
  commits_.fetch_add(1, std::memory_order_relaxed);
  try {
    if (!store.inTransaction()) throw StoreError("the transaction was rolled back");
    tx->commit();
  } catch (const StoreError& e) {
    lose(jobs.size(), e.what());
  }
}

}  // namespace skirmish
