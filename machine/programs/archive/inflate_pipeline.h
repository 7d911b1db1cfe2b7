#pragma once
// Inflates and checks the entries of an archive on every core while the caller takes them in
// order. The calling thread alone reads the archive: each entry's packed bytes, found by the
// central directory and local header libzip checked, in one pass through the file, as far
// ahead as a bounded queue allows; the workers only inflate them and check their size and
// CRC. A small entry is inflated at once, a large one chunk by chunk as its bytes come. An
// entry the workers cannot vouch for (a method or encryption they do not know, records that do
// not agree with libzip's, a fault of any kind) is read again by the caller through libzip, so
// its fault is told as readEntry tells it.
#include <zip.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "machine/programs/archive/central_directory.h"
#include "machine/programs/archive/entry_check.h"

namespace quorvex::archive {

enum class InflatedBytes {
    Dropped,  // only the verdicts are wanted (a test): the sink is never called
    Given,    // the bytes go to the caller (an extraction)
};

// The workers for a pipeline over `zip`: none below a few megabytes packed in all, where the
// threads would cost more than they save.
unsigned inflateThreads(zip_t* zip);

class InflatePipeline {
  public:
    // `readAt` reads the archive's `archiveSize` bytes, as libzip read them. `threads` 0:
    // every entry is read by the caller through libzip, nothing ahead.
    InflatePipeline(zip_t* zip, ReadAt readAt, std::uint64_t archiveSize, InflatedBytes bytes,
                    unsigned threads);
    ~InflatePipeline();
    InflatePipeline(const InflatePipeline&) = delete;
    InflatePipeline& operator=(const InflatePipeline&) = delete;

    // As readEntry for entry `index`, which is after every entry asked for before (those
    // between are passed over); `idle` runs now and then while it waits, and may throw, as
    // `sink` may, to stop.
    EntryReading read(zip_uint64_t index, const std::function<void(const char*, std::size_t)>& sink,
                      const std::function<void()>& idle);

  private:
    enum class Route {
        Whole,   // inflated in one step once all its bytes are read
        Stream,  // inflated chunk by chunk
        Caller,  // read by the caller through libzip
    };
    enum class Verdict {
        Pending,
        Clean,   // its size and CRC as declared
        Bigger,  // more than declared: cut off at the declared size
        Doubtful,
    };
    // A large chunk is mapped from the system and given back whole when it goes: freed into
    // the workers' own heaps, such chunks would stay resident long after.
    struct ChunkRelease {
        std::size_t mapped;  // the length mapped, 0 for one from the heap
        void operator()(char* bytes) const;
    };
    // Bytes read or inflated, never cleared first.
    struct Chunk {
        std::unique_ptr<char[], ChunkRelease> bytes;
        std::size_t size = 0;
        static Chunk of(std::size_t size);
    };
    struct Job;

    Route routeOf(const zip_stat_t& stat) const;
    // Reads ahead while the queue has room; the job of `current` may read on a few chunks
    // past it.
    void readAhead(const Job* current);
    void findEntries();  // where each entry's local header is
    // Where the job's packed bytes begin, from its local header; nothing when it does not
    // agree with what libzip read.
    std::optional<std::uint64_t> findData(const Job& job);
    // Reads `count` bytes at `offset` from a block read ahead; false when the archive ends.
    bool readRaw(std::uint64_t offset, char* into, std::size_t count);
    bool readChunk(Job& job);  // false when its bytes cannot be read
    void work();
    // With the lock held: a job that has a chunk to inflate and no worker on it, so it is
    // offered to the workers, earliest entry first.
    void offer(Job& job);
    // With the lock held: a worker woken when what is offered makes a batch, or `anyWork`.
    void wakeWorker(bool anyWork);
    // Inflates a chunk of the job (`last`: its last one) into `made`, counting its bytes
    // against the declared size; Pending until the job is decided.
    Verdict inflate(Job& job, Chunk& chunk, bool last, std::deque<Chunk>& made);
    Verdict inflatePart(Job& job, Chunk& chunk, bool last, std::deque<Chunk>& made);
    // Counts `size` inflated bytes of the job: false when they go past the declared size
    // (`size` is then cut to what fits).
    bool count(Job& job, const char* bytes, std::size_t& size);
    void finish(Job& job, Verdict verdict);  // with the lock held
    EntryReading byLibzip(zip_uint64_t index,
                          const std::function<void(const char*, std::size_t)>& sink) const;

    zip_t* zip_;
    ReadAt readAt_;
    std::uint64_t archiveSize_;
    InflatedBytes bytes_;
    std::vector<std::uint64_t> localHeaders_;  // by entry; Unknown where libzip must read it
    std::string block_;                        // of the archive, read ahead
    std::uint64_t blockAt_ = 0;
    zip_uint64_t entryCount_ = 0;
    zip_uint64_t nextToRead_ = 0;                      // the first entry not yet given a job
    std::deque<std::unique_ptr<Job>> jobs_;            // in entry order, from the one asked for
    std::set<std::pair<zip_uint64_t, Job*>> offered_;  // jobs ready for a worker
    std::uint64_t offeredBytes_ = 0;                   // of the chunks offered
    zip_uint64_t awaited_ = 0;                         // the entry the caller waits for
    zip_file_t* reading_ = nullptr;                    // the raw bytes of the job being read
    std::mutex lock_;
    std::condition_variable workToDo_;  // workers wait here for chunks
    std::condition_variable jobDone_;   // the caller waits here for its job
    std::uint64_t queued_ = 0;          // bytes read and not inflated, or inflated and not taken
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quorvex::archive
