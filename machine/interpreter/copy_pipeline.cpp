/*
 * Copies files on a few worker threads while the caller goes on preparing more. start puts each
 * copy into three queues: inFlight_ for the caller, waiting_ for the workers and toName_ for the
 * naming order. Workers write contents in any order, but naming and the done mark go strictly from
 * the oldest, and takeDone hands copies back in that order. lock_ guards the state shared with
 * workers; inFlight_ belongs to the caller, so start, takeDone, full and empty are for one thread.
 */
#include "machine/interpreter/copy_pipeline.h"

#include <algorithm>

namespace quorvex::interpreter {

namespace {
// Enough to keep the disk busy while the caller names files; each copy holds two descriptors.
constexpr unsigned MostWorkers = 4;
constexpr std::size_t CopiesPerWorker = 8;
// A worker is woken once this many copies wait, so each wake-up pays for several.
constexpr std::size_t WakeAfter = 8;
// A worker takes up to this many copies in a row at a time, writes them, then names them.
constexpr std::size_t CopiesPerBatch = 4;
}  // namespace

// Room for 8 copies per worker: two hardware threads give 16, and an unknown count of 0 is raised
// to 1 and gives 8.
CopyPipeline::CopyPipeline(CopyWays& ways, std::function<bool(FailureCode)> stopsTheCopy)
    : ways_(ways),
      stopsTheCopy_(std::move(stopsTheCopy)),
      depth_(CopiesPerWorker * std::clamp(std::thread::hardware_concurrency(), 1u, MostWorkers)) {}

CopyPipeline::~CopyPipeline() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        // takeBatch still hands out waiting copies while stopping, so they are dropped here;
        // workers finish only the batch they hold.
        waiting_.clear();
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void CopyPipeline::start(std::unique_ptr<Copy> copy) {
    if (workers_.empty()) {
        std::size_t count = depth_ / CopiesPerWorker;
        for (std::size_t index = 0; index < count; ++index)
            workers_.emplace_back([this] { work(); });
    }
    auto slot = std::make_shared<Slot>();
    slot->copy = std::move(copy);
    inFlight_.push_back(slot);
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        toName_.push_back(slot);
        waiting_.push_back(std::move(slot));
        wake = idle_ > 0 && waiting_.size() >= WakeAfter;
    }
    if (wake) queued_.notify_one();
}

// At least one copy must be in flight, as the front is read unchecked.
std::vector<std::unique_ptr<CopyPipeline::Copy>> CopyPipeline::takeDone() {
    std::vector<std::unique_ptr<Copy>> done;
    std::unique_lock<std::mutex> guard(lock_);
    const Slot& oldest = *inFlight_.front();
    // Fewer than WakeAfter waiting copies may have woken nobody; without this the wait below could
    // last forever with every worker asleep.
    if (!oldest.done && idle_ > 0 && !waiting_.empty()) queued_.notify_all();
    finished_.wait(guard, [&] { return oldest.done; });
    while (!inFlight_.empty() && inFlight_.front()->done) {
        done.push_back(std::move(inFlight_.front()->copy));
        inFlight_.pop_front();
    }
    return done;
}

// An empty batch comes only when stopping, and ends the worker.
std::vector<std::shared_ptr<CopyPipeline::Slot>> CopyPipeline::takeBatch() {
    std::vector<std::shared_ptr<Slot>> batch;
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_ && waiting_.empty()) {
        ++idle_;
        queued_.wait(guard);
        --idle_;
    }
    while (!waiting_.empty() && batch.size() < CopiesPerBatch) {
        batch.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
    }
    return batch;
}

void CopyPipeline::work() {
    for (;;) {
        std::vector<std::shared_ptr<Slot>> batch = takeBatch();
        if (batch.empty()) return;
        for (const std::shared_ptr<Slot>& slot : batch) {
            Copy& copy = *slot->copy;
            try {
                copy.result =
                    copyContentOf(*copy.from, copy.file, copy.target->file(), nullptr, ways_);
            } catch (...) {
                copy.failure = std::current_exception();
            }
        }
        std::unique_lock<std::mutex> guard(lock_);
        for (const std::shared_ptr<Slot>& slot : batch) slot->written = true;
        nameInTurn(guard);
    }
}

// naming_ keeps other workers out while the lock is released. If copies 5 to 8 are written before
// 1 to 4, their worker returns at once, and the one finishing 1 to 4 names all eight.
void CopyPipeline::nameInTurn(std::unique_lock<std::mutex>& guard) {
    std::size_t done = 0;
    while (!naming_ && !toName_.empty() && toName_.front()->written) {
        std::shared_ptr<Slot> next = std::move(toName_.front());
        toName_.pop_front();
        naming_ = true;
        bool mayName = !namingStopped_ && !stopping_;
        guard.unlock();
        name(*next->copy, mayName);
        bool stopping = next->copy->failure && stops(next->copy->failure);
        guard.lock();
        if (stopping) namingStopped_ = true;
        // From here the caller may take the copy out of the slot, so it is not touched again.
        next->done = true;
        naming_ = false;
        // Once for several named: the caller takes them all at one wake-up.
        if (++done % CopiesPerBatch == 0) finished_.notify_all();
    }
    if (done % CopiesPerBatch != 0) finished_.notify_all();
}

void CopyPipeline::name(Copy& copy, bool mayName) {
    if (!mayName || copy.failure || copy.result != CopyResult::Copied) return;
    try {
        copy.named = copy.target->commitAway();
    } catch (...) {
        copy.failure = std::current_exception();
    }
}

bool CopyPipeline::stops(const std::exception_ptr& failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& thrown) {
        return stopsTheCopy_(thrown.code());
    } catch (...) {
        return true;  // nothing the copy foresaw
    }
}

}  // namespace quorvex::interpreter
