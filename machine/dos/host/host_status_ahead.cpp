/*
 * Splits the status calls for a batch of names between helper threads and the thread that
 * collects. Batches queue under one lock, and each run of names is claimed by moving `next`
 * forward, so the calls themselves run unlocked on slots no other thread touches. Collecting takes
 * the oldest batch, works on its unclaimed runs, then waits until `done` reaches the batch's size.
 */
#include "machine/dos/host/host_status_ahead.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "machine/dos/host_calls.h"

namespace quorvex::dos {

namespace {

// Names taken at a time: few enough that the helpers share a batch evenly, enough that the
// lock is seldom asked for.
constexpr std::size_t RunLength = 64;
// Directories with fewer names than this are looked at on the caller's thread alone.
constexpr std::size_t HelpedFrom = 2048;
constexpr unsigned MostHelpers = 3;

}  // namespace

StatusAhead::StatusAhead(HostCalls& host, int directory, unsigned helpers)
    : host_(host), directory_(directory) {
    for (unsigned count = 0; count < helpers; ++count) helpers_.emplace_back([this] { help(); });
}

StatusAhead::~StatusAhead() {
    {
        // Set under the lock, or a helper between its test and its wait would miss the wake-up and
        // the join would hang.
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

unsigned StatusAhead::helpersFor(std::size_t count) {
    if (count < HelpedFrom) return 0;
    unsigned cores = std::thread::hardware_concurrency();
    // An unknown core count (0) or a single core gives no helpers; 2 cores give 1, 8 give 3.
    return std::min(MostHelpers, cores > 1 ? cores - 1 : 0u);
}

void StatusAhead::start(std::vector<const char*> names) {
    auto batch = std::make_unique<Batch>();
    // Sized before the move empties `names`; the slots must not move once helpers write to them.
    batch->looked.resize(names.size());
    batch->names = std::move(names);
    {
        std::lock_guard hold(lock_);
        batches_.push_back(std::move(batch));
    }
    changed_.notify_all();
}

// Needs a batch started and not yet collected.
std::vector<LookedStatus> StatusAhead::collect() {
    std::unique_lock hold(lock_);
    Batch& oldest = *batches_.front();
    while (oldest.done < oldest.names.size()) {
        if (oldest.next < oldest.names.size()) {
            std::size_t from = oldest.next;
            std::size_t to = std::min(oldest.names.size(), from + RunLength);
            oldest.next = to;
            hold.unlock();
            for (std::size_t at = from; at < to; ++at) look(oldest.names[at], oldest.looked[at]);
            hold.lock();
            oldest.done += to - from;
        } else {
            // All names are claimed, but helpers still hold some runs; the one finishing the batch
            // notifies.
            changed_.wait(hold);
        }
    }
    std::vector<LookedStatus> looked = std::move(oldest.looked);
    batches_.pop_front();
    return looked;
}

bool StatusAhead::workOnce(std::unique_lock<std::mutex>& hold) {
    auto open = std::find_if(batches_.begin(), batches_.end(),
                             [](const auto& batch) { return batch->next < batch->names.size(); });
    if (open == batches_.end()) return false;
    Batch& batch = **open;
    std::size_t from = batch.next;
    std::size_t to = std::min(batch.names.size(), from + RunLength);
    // Claimed before unlocking: 150 names go as 0-63, 64-127 and 128-149.
    batch.next = to;
    hold.unlock();
    for (std::size_t at = from; at < to; ++at) look(batch.names[at], batch.looked[at]);
    hold.lock();
    batch.done += to - from;
    if (batch.done == batch.names.size()) changed_.notify_all();
    return true;
}

void StatusAhead::help() {
    std::unique_lock hold(lock_);
    while (!stopping_) {
        if (!workOnce(hold)) changed_.wait(hold);
    }
}

void StatusAhead::look(const char* name, LookedStatus& looked) {
    if (host_.statusAt(directory_, name, looked.status, Follow::NotLinks) != 0) {
        looked.error = errno;
        return;
    }
    looked.link = S_ISLNK(looked.status.st_mode);
    // A broken link keeps `link` true and also gets an error, which tells it from a name that is
    // missing.
    if (looked.link && host_.statusAt(directory_, name, looked.status, Follow::Links) != 0)
        looked.error = errno;
}

}  // namespace quorvex::dos
