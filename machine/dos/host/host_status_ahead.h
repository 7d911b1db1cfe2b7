#pragma once
// The statuses of many names in one open directory, looked at by a few helper threads ahead
// of the one that uses them: a listing of a huge directory waits on the host's status calls
// spread over several cores instead of on one after the other. Batches come back in the order
// they were started, each status in the order of its names.
#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvex::dos {

class HostCalls;

struct LookedStatus {
    struct stat status {};  // through a symbolic link
    bool link = false;      // the name is a symbolic link
    int error = 0;          // the errno of the status call that failed, 0 when none did
};

class StatusAhead {
  public:
    // Helpers that look at names in `directory` (an open descriptor, held by the caller
    // while this object lives); with none, each batch is looked at when it is collected.
    StatusAhead(HostCalls& host, int directory, unsigned helpers);
    StatusAhead(const StatusAhead&) = delete;
    StatusAhead& operator=(const StatusAhead&) = delete;
    ~StatusAhead();

    // Starts on the statuses of `names` (NUL-ended, alive until collected).
    void start(std::vector<const char*> names);
    std::size_t started() const { return batches_.size(); }
    // The statuses of the oldest batch started, once all are known; the caller looks at
    // what is left of them itself.
    std::vector<LookedStatus> collect();

    // How many helpers a listing of `count` names is given: none for a small one, whose
    // calls stay in the order they always came in.
    static unsigned helpersFor(std::size_t count);

  private:
    struct Batch {
        std::vector<const char*> names;
        std::vector<LookedStatus> looked;
        std::size_t next = 0;  // the first name no one has taken
        std::size_t done = 0;  // names looked at
    };
    // Takes a run of names of the oldest batch with names left and looks at them; false when
    // there were none. Called with `hold` locked, which it unlocks while it works.
    bool workOnce(std::unique_lock<std::mutex>& hold);
    void help();  // a helper thread's loop
    void look(const char* name, LookedStatus& looked);

    HostCalls& host_;
    int directory_;
    std::mutex lock_;
    std::condition_variable changed_;  // a batch started, a run finished, or stop
    std::deque<std::unique_ptr<Batch>> batches_;
    bool stopping_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace quorvex::dos
