/*
 * Decodes archive entries on worker threads while the calling thread does the file reading and
 * takes the results in entry order. read drops the jobs before the wanted entry, then alternates
 * readAhead, which fills jobs with packed chunks, with passing finished chunks to the sink; work
 * takes chunks from offered_, inflates them without the lock and queues what they gave. lock_
 * guards the job queues, the verdicts and the byte counters, while zip_, block_ and nextToRead_
 * are used by the calling thread alone. Entries must be asked for in rising order, and one that
 * ends Doubtful goes through readEntry instead.
 */
#include "machine/programs/archive/inflate_pipeline.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <new>

#include "machine/programs/archive/deflate_pipeline.h"

namespace quorvex::archive {

namespace {

// An entry of at most this much, packed and unpacked, is inflated in one step; a larger one
// in chunks of ChunkBytes of its packed bytes.
constexpr std::uint64_t WholeBytes = 1 << 20;
constexpr std::size_t ChunkBytes = 256 << 10;
// The output of a Stream entry is cut into pieces of at most this size; a packed chunk that
// expands further fills several.
constexpr std::size_t OutputBytes = 256 << 10;
// What the chunks read ahead and the bytes inflated and not yet taken may hold, and how many
// entries may be ahead of the one asked for: however large the archive, no more than this.
constexpr std::uint64_t QueueBytes = 4 << 20;
constexpr std::size_t MostJobsAhead = 1024;
// The entry the caller waits for reads on past a full queue, but never more than this many of
// its chunks ahead of the workers: a huge entry is not held whole.
constexpr std::size_t MostCurrentChunks = 2;
// A worker takes the entries offered until it has this many packed bytes, so entries of a few
// bytes each do not cost a wake-up each.
constexpr std::size_t BatchBytes = 256 << 10;
// The caller's waits end after this long at the latest, so idle gets its turn and a change made
// without a notice is still seen.
constexpr auto IdleEvery = std::chrono::milliseconds(50);
// Headers and small entries are read from blocks this large; larger reads go straight where
// they are wanted.
constexpr std::size_t BlockBytes = 256 << 10;
// Must not exceed BlockBytes: readRaw serves smaller reads from a single block and needs all their
// bytes to fit in it.
constexpr std::size_t DirectBytes = 64 << 10;
constexpr std::uint64_t Unknown = ~std::uint64_t{0};

// Chunks this large or larger are mapped from the system of their own.
constexpr std::size_t MappedFrom = 32 << 10;

// Below this many packed bytes in all an archive is read on the caller's thread alone.
constexpr std::uint64_t ParallelBytes = 4 << 20;

// The fields routeOf and the final check rely on; an entry for which libzip leaves one unset is
// not given to the workers.
constexpr zip_uint64_t NeededStat = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                                    ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;

// Only for a stream whose inflateInit2 succeeded: inflateEnd frees zlib's own state, delete the
// struct around it.
struct InflaterFree {
    void operator()(z_stream* stream) const {
        inflateEnd(stream);
        delete stream;
    }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

// Each worker keeps its decompressor and a buffer for bytes it does not keep.
struct Scratch {
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> whole{
        libdeflate_alloc_decompressor()};
    std::unique_ptr<char[]> output;
    std::size_t capacity = 0;
    char* room(std::size_t size) {
        if (size > capacity) {
            // The new buffer is allocated before the old one goes, so if new throws, output and
            // capacity still agree. The old contents are not carried over.
            output.reset(new char[size]);
            capacity = size;
        }
        return output.get();
    }
};

Scratch& scratch() {
    // One per thread, because a libdeflate decompressor must not be used by two threads at once.
    // If its allocation failed, each later call on that thread throws too, and work turns that
    // into Doubtful.
    thread_local Scratch mine;
    if (!mine.whole) throw std::bad_alloc();
    return mine;
}

}  // namespace

// Adds up packed sizes only until the threshold is met: with entries of 2 MB each it stops after
// the second, as 4 MB is no longer below ParallelBytes. Entries libzip cannot describe count as
// nothing, and a negative entry count gives 0 threads.
unsigned inflateThreads(zip_t* zip) {
    std::uint64_t packed = 0;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count && packed < ParallelBytes; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) == 0)
            packed += stat.comp_size;
    }
    return packed < ParallelBytes ? 0 : deflateThreads();
}

// munmap needs the full mapped length, so the deleter keeps its own: inflate lowers Chunk::size to
// the bytes produced, and unmapping only that many would leave the tail mapped.
void InflatePipeline::ChunkRelease::operator()(char* bytes) const {
    if (mapped) {
        ::munmap(bytes, mapped);
    } else {
        delete[] bytes;
    }
}

// A request of 32768 bytes is mapped, one of 32767 comes from the heap. Size 0 is allowed and
// takes the heap way, since mmap refuses a zero length.
InflatePipeline::Chunk InflatePipeline::Chunk::of(std::size_t size) {
    if (size >= MappedFrom) {
        void* mapped =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        return {std::unique_ptr<char[], ChunkRelease>(static_cast<char*>(mapped), {size}), size};
    }
    return {std::unique_ptr<char[], ChunkRelease>(new char[size], {0}), size};
}

// Workers hold bare pointers to a Job, so it may be destroyed only when it is neither busy nor in
// offered_. produced and crc advance without the lock, which works because busy admits one worker
// at a time; that also keeps the chunks of a stream in order.
struct InflatePipeline::Job {
    zip_uint64_t index = 0;
    zip_stat_t stat{};
    Route route = Route::Caller;
    std::deque<Chunk> raw;           // read and not yet inflated
    std::uint64_t dataAt = Unknown;  // where its packed bytes begin, once its header is read
    std::uint64_t rawRead = 0;       // packed bytes read so far
    // No further chunk will be added. Set from the start for a Caller job, so the next entry can
    // be opened behind it.
    bool allRead = false;
    bool busy = false;           // a worker inflates a chunk of it
    std::deque<Chunk> out;       // inflated and not yet taken
    std::uint64_t produced = 0;  // bytes inflated, up to the declared size
    std::uint32_t crc = 0;
    // Leaves Pending once, through finish, and then stays.
    Verdict verdict = Verdict::Pending;
    std::unique_ptr<z_stream, InflaterFree> stream;  // a Stream job's, once begun
    bool streamEnded = false;
};

InflatePipeline::InflatePipeline(zip_t* zip, ReadAt readAt, std::uint64_t archiveSize,
                                 InflatedBytes bytes, unsigned threads)
    : zip_(zip), readAt_(std::move(readAt)), archiveSize_(archiveSize), bytes_(bytes) {
    zip_int64_t count = zip_get_num_entries(zip, 0);
    entryCount_ = count > 0 ? static_cast<zip_uint64_t>(count) : 0;
    // With no workers localHeaders_ stays empty, so read must turn to libzip before anything
    // indexes it.
    if (threads == 0) return;
    findEntries();
    // Started last, when the entry table is complete.
    for (unsigned index = 0; index < threads; ++index) workers_.emplace_back([this] { work(); });
}

// All or nothing: the offsets are used only if the directory was read through and gave one per
// entry. With 3 entries and 2 offsets found, localHeaders_ stays Unknown throughout and each entry
// takes the Caller route.
void InflatePipeline::findEntries() {
    localHeaders_.assign(entryCount_, Unknown);
    std::vector<std::uint64_t> found;
    found.reserve(entryCount_);
    bool read = readCentralDirectory(readAt_, archiveSize_, [&](const CentralRecord& record) {
        zip_stat_t stat;
        // Records are matched to libzip's entries by position, the number accepted so far being
        // the index of the next.
        auto index = static_cast<zip_uint64_t>(found.size());
        // The raw name is the stored bytes, without libzip's character set conversion, so it can
        // be compared with the record's.
        const char* name = zip_get_name(zip_, index, ZIP_FL_ENC_RAW);
        // Each record as libzip read it, or none is used.
        if (index >= entryCount_ || !name || record.name != name ||
            zip_stat_index(zip_, index, ZIP_FL_UNCHANGED, &stat) != 0 ||
            stat.comp_size != record.packedSize || stat.size != record.size ||
            stat.crc != record.crc)
            return false;
        found.push_back(record.localHeader);
        return true;
    });
    if (read && found.size() == entryCount_) localHeaders_ = std::move(found);
}

bool InflatePipeline::readRaw(std::uint64_t offset, char* into, std::size_t count) {
    // Compared by subtraction, because offset + count could wrap around.
    if (offset > archiveSize_ || archiveSize_ - offset < count) return false;
    if (count >= DirectBytes) return readAt_(offset, into, count) == count;
    // A read that is not wholly inside the block loads a new one starting at its own offset. With
    // 262144 bytes held from 0, a 30-byte read at 262130 would end at 262160, so the block is
    // refilled from 262130.
    if (offset < blockAt_ || offset + count > blockAt_ + block_.size()) {
        block_.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(BlockBytes, archiveSize_ - offset)));
        std::size_t got = readAt_(offset, block_.data(), block_.size());
        // Cut to what arrived, so a later range check does not count bytes that were never read.
        block_.resize(got);
        blockAt_ = offset;
        if (got < count) return false;
    }
    std::copy_n(block_.data() + (offset - blockAt_), count, into);
    return true;
}

// Called only for jobs with a known local header, as readAhead routes the others to Caller. The
// header has to be read because its name and extra field lengths, which may differ from the
// central directory's, fix where the data begins: at 1000 with an 8-byte name and 28 extra bytes,
// that is 1000 + 30 + 8 + 28 = 1066.
std::optional<std::uint64_t> InflatePipeline::findData(const Job& job) {
    std::uint64_t at = localHeaders_[job.index];
    char fixed[LocalHeaderBytes];
    if (!readRaw(at, fixed, sizeof fixed)) return std::nullopt;
    std::optional<LocalHeader> header = parseLocalHeader(std::string_view(fixed, sizeof fixed));
    const char* name = zip_get_name(zip_, job.index, ZIP_FL_ENC_RAW);
    if (!header || !name || header->nameLength != std::string_view(name).size())
        return std::nullopt;
    std::string local(header->nameLength, '\0');
    if (!readRaw(at + LocalHeaderBytes, local.data(), local.size()) || local != name)
        return std::nullopt;
    std::uint64_t data = at + header->size();
    // The whole packed range must lie inside the archive; the first test keeps the subtraction
    // from wrapping.
    if (data > archiveSize_ || archiveSize_ - data < job.stat.comp_size) return std::nullopt;
    return data;
}

InflatePipeline::~InflatePipeline() {
    {
        std::lock_guard hold(lock_);
        // Set under the lock, so a worker about to sleep cannot miss it. Workers finish the batch
        // they hold before they look at it, and they are joined before the jobs they point to are
        // destroyed.
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// Both sizes must be within WholeBytes for Whole: 300 KB packed that unpacks to 5 MB is a Stream.
// Entries without packed bytes, encrypted ones and methods other than stored and deflated are left
// to libzip.
InflatePipeline::Route InflatePipeline::routeOf(const zip_stat_t& stat) const {
    if ((stat.valid & NeededStat) != NeededStat || stat.encryption_method != ZIP_EM_NONE ||
        stat.comp_size == 0)
        return Route::Caller;
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
        return Route::Caller;
    return stat.comp_size <= WholeBytes && stat.size <= WholeBytes ? Route::Whole : Route::Stream;
}

// Each turn either reads one chunk of the last job or opens the next entry. A new entry is opened
// only once the last job is fully read, so only the last job can be incomplete and the file is
// read front to back.
void InflatePipeline::readAhead(const Job* current) {
    for (;;) {
        Job* open = nullptr;
        {
            // Held only to decide: the file is read without it, so workers are not kept waiting.
            // The pointer stays good because only the calling thread removes jobs.
            std::lock_guard hold(lock_);
            if (!jobs_.empty() && !jobs_.back()->allRead) open = jobs_.back().get();
            if (open && open->verdict != Verdict::Pending) {
                open->allRead = true;  // decided before all of it was read: the rest is not wanted
                continue;
            }
            bool room = queued_ < QueueBytes && jobs_.size() < MostJobsAhead;
            // Needs an open job, so a full queue never leads to a new entry being opened. A chunk
            // already with a worker is in neither raw nor out and is not counted here.
            bool currentMayRead =
                open && open == current && open->raw.size() + open->out.size() < MostCurrentChunks;
            if (!room && !currentMayRead) break;
        }
        if (open) {
            readChunk(*open);
            continue;
        }
        if (nextToRead_ >= entryCount_) break;
        // Prepared without the lock: no worker can see the job before it is pushed.
        auto job = std::make_unique<Job>();
        job->index = nextToRead_++;
        if (localHeaders_[job->index] != Unknown &&
            zip_stat_index(zip_, job->index, 0, &job->stat) == 0)
            job->route = routeOf(job->stat);
        job->allRead = job->route == Route::Caller;
        std::lock_guard hold(lock_);
        jobs_.push_back(std::move(job));
    }
    std::lock_guard hold(lock_);
    wakeWorker(false);
}

// A Whole job gets all its packed bytes as one chunk. A Stream job of 600 KB gets 256, 256 and 88
// KB over three calls.
bool InflatePipeline::readChunk(Job& job) {
    bool whole = false;
    Chunk chunk;
    // A header that does not match leaves dataAt Unknown, so nothing is read and the job ends
    // Doubtful below.
    if (job.dataAt == Unknown) job.dataAt = findData(job).value_or(Unknown);
    if (job.dataAt != Unknown) {
        std::uint64_t left = job.stat.comp_size - job.rawRead;
        chunk = Chunk::of(static_cast<std::size_t>(
            job.route == Route::Whole ? left : std::min<std::uint64_t>(left, ChunkBytes)));
        whole = readRaw(job.dataAt + job.rawRead, chunk.bytes.get(), chunk.size);
    }
    std::lock_guard hold(lock_);
    if (!whole) {
        // The archive ends in it, or cannot be read: libzip tells what is wrong.
        job.allRead = true;
        finish(job, Verdict::Doubtful);
        return false;
    }
    job.rawRead += chunk.size;
    // Must be set before offer, which holds back a Whole job until then, and together with the
    // push, since work finds the last chunk by it.
    job.allRead = job.rawRead == job.stat.comp_size;
    queued_ += chunk.size;
    job.raw.push_back(std::move(chunk));
    offer(job);
    return true;
}

void InflatePipeline::offer(Job& job) {
    if (job.busy || job.raw.empty() || job.verdict != Verdict::Pending) return;
    if (job.route == Route::Whole && !job.allRead) return;
    // The set is ordered by entry index, so the earliest is taken first. Only the front chunk is
    // counted, and only on a real insertion; work and finish subtract that same chunk, which stays
    // at the front because new ones join at the back.
    if (offered_.emplace(job.index, &job).second) offeredBytes_ += job.raw.front().size;
}

// With 200 KB offered nobody is woken, as that is below BatchBytes; the caller passes anyWork when
// it is about to wait, so a small remainder still gets done.
void InflatePipeline::wakeWorker(bool anyWork) {
    if (offered_.empty() || (!anyWork && offeredBytes_ < BatchBytes)) return;
    workToDo_.notify_one();
}

void InflatePipeline::work() {
    struct Taken {
        Job* job;
        Chunk chunk;
        bool last;
    };
    std::vector<Taken> batch;
    for (;;) {
        batch.clear();
        {
            std::unique_lock hold(lock_);
            workToDo_.wait(hold, [&] { return stopping_ || !offered_.empty(); });
            if (stopping_) return;
            // The limit is tested before each take, so the batch may pass it by one chunk: after
            // 200 KB a chunk of 1 MB is still taken.
            for (std::size_t bytes = 0; !offered_.empty() && bytes < BatchBytes;) {
                Job* job = offered_.begin()->second;
                offered_.erase(offered_.begin());
                offeredBytes_ -= job->raw.front().size;
                // Set before the lock is let go: it keeps offer from handing the job to a second
                // worker and read from destroying it.
                job->busy = true;
                Chunk chunk = std::move(job->raw.front());
                job->raw.pop_front();
                bytes += chunk.size;
                // allRead turns true along with the push of the final chunk, so that chunk is the
                // one seen as last.
                batch.push_back({job, std::move(chunk), job->allRead && job->raw.empty()});
            }
            // What is left is for another worker.
            wakeWorker(false);
        }
        // Results are published job by job, so an early entry does not wait for the rest of the
        // batch.
        for (Taken& taken : batch) {
            std::deque<Chunk> made;
            Verdict verdict = Verdict::Doubtful;
            try {
                // Runs without the lock. Running out of memory counts as Doubtful, which leaves
                // the entry to libzip; an exception leaving the thread would end the program.
                verdict = inflate(*taken.job, taken.chunk, taken.last, made);
            } catch (const std::bad_alloc&) {
                made.clear();
            }
            std::unique_lock hold(lock_);
            Job& job = *taken.job;
            queued_ -= taken.chunk.size;
            for (Chunk& bytes : made) {
                queued_ += bytes.size;
                job.out.push_back(std::move(bytes));
            }
            // Comes before offer, which then refuses a decided job.
            if (verdict != Verdict::Pending) finish(job, verdict);
            job.busy = false;
            offer(job);
            // Once the lock is released the caller may destroy the job, so it is not touched after
            // that.
            if (job.index == awaited_) {
                hold.unlock();
                jobDone_.notify_all();
            }
        }
    }
}

// The first verdict stands. Chunks in out are kept, since they can still go to the caller; packed
// ones are dropped and taken off the counters.
void InflatePipeline::finish(Job& job, Verdict verdict) {
    if (job.verdict != Verdict::Pending) return;
    job.verdict = verdict;
    // Needs the front chunk's size, so it must come before raw is cleared.
    if (offered_.erase({job.index, &job}) > 0) offeredBytes_ -= job.raw.front().size;
    for (const Chunk& chunk : job.raw) queued_ -= chunk.size;
    job.raw.clear();
    job.stream.reset();
}

// With 1000 bytes declared and 900 produced, a size of 150 is cut to 100 and the result is false.
// produced thus never passes the declared size, and room cannot wrap.
bool InflatePipeline::count(Job& job, const char* bytes, std::size_t& size) {
    std::uint64_t room = job.stat.size - job.produced;
    bool fits = size <= room;
    if (!fits) size = static_cast<std::size_t>(room);
    job.crc = static_cast<std::uint32_t>(libdeflate_crc32(job.crc, bytes, size));
    job.produced += size;
    return fits;
}

InflatePipeline::Verdict InflatePipeline::inflate(Job& job, Chunk& chunk, bool last,
                                                  std::deque<Chunk>& made) {
    bool keep = bytes_ == InflatedBytes::Given;
    Verdict verdict = Verdict::Pending;
    if (job.stat.comp_method == ZIP_CM_STORE) {
        std::size_t size = chunk.size;
        if (!count(job, chunk.bytes.get(), size)) verdict = Verdict::Bigger;
        if (keep && size > 0) {
            made.push_back(Chunk::of(size));
            std::copy_n(chunk.bytes.get(), size, made.back().bytes.get());
        }
    } else if (job.route == Route::Whole) {
        // More than declared does not fit: libzip then tells how much more.
        auto declared = static_cast<std::size_t>(job.stat.size);
        Chunk output = keep ? Chunk::of(declared) : Chunk{};
        char* into = keep ? output.bytes.get() : scratch().room(declared);
        std::size_t size = 0;
        // Given a place for the actual size, libdeflate accepts output shorter than declared; the
        // size check at the end then makes it Doubtful.
        if (libdeflate_deflate_decompress(scratch().whole.get(), chunk.bytes.get(), chunk.size,
                                          into, declared, &size) != LIBDEFLATE_SUCCESS)
            return Verdict::Doubtful;
        count(job, into, size);
        if (keep && size > 0) {
            output.size = size;
            made.push_back(std::move(output));
        }
    } else {
        verdict = inflatePart(job, chunk, last, made);
    }
    if (verdict != Verdict::Pending || !last) return verdict;
    // Size and CRC mean something only after the last chunk. Stored data has no end mark and a
    // Whole entry has already been decoded to its end, so only a Stream must have reached its own.
    bool ended =
        job.stat.comp_method == ZIP_CM_STORE || job.route == Route::Whole || job.streamEnded;
    return ended && job.produced == job.stat.size && job.crc == job.stat.crc ? Verdict::Clean
                                                                             : Verdict::Doubtful;
}

InflatePipeline::Verdict InflatePipeline::inflatePart(Job& job, Chunk& chunk, bool last,
                                                      std::deque<Chunk>& made) {
    // Packed bytes after the stream's end are no part of the entry, as libzip has it.
    if (job.streamEnded) return Verdict::Pending;
    // Made with the first chunk and kept in the job: the next chunk needs its window and may go to
    // another worker.
    if (!job.stream) {
        auto* fresh = new z_stream{};
        // Negative window bits select raw deflate, as ZIP entries carry no zlib header.
        if (inflateInit2(fresh, -MAX_WBITS) != Z_OK) {
            delete fresh;
            throw std::bad_alloc();
        }
        job.stream.reset(fresh);
    }
    bool keep = bytes_ == InflatedBytes::Given;
    z_stream& stream = *job.stream;
    stream.next_in = reinterpret_cast<Bytef*>(chunk.bytes.get());
    stream.avail_in = static_cast<uInt>(chunk.size);
    for (;;) {
        Chunk output = keep ? Chunk::of(OutputBytes) : Chunk{};
        char* into = keep ? output.bytes.get() : scratch().room(OutputBytes);
        stream.next_out = reinterpret_cast<Bytef*>(into);
        stream.avail_out = static_cast<uInt>(OutputBytes);
        int result = ::inflate(&stream, Z_NO_FLUSH);
        std::size_t size = OutputBytes - stream.avail_out;
        // Comes before the piece is stored, so an oversized entry still yields its bytes up to the
        // declared size.
        bool fits = count(job, into, size);
        if (keep && size > 0) {
            output.size = size;
            made.push_back(std::move(output));
        }
        if (!fits) return Verdict::Bigger;
        if (result == Z_STREAM_END) {
            job.streamEnded = true;
            return Verdict::Pending;
        }
        // If the input ran out just as the output filled, zlib may hold more, so the loop calls
        // again; an empty Z_BUF_ERROR then means it held nothing. That is normal between chunks,
        // but after the last one the stream is incomplete.
        bool stuck = result == Z_BUF_ERROR && size == 0;
        // Damaged, or the packed bytes end before the stream does.
        if ((result != Z_OK && !stuck) || (stuck && last)) return Verdict::Doubtful;
        // Every byte of the chunk used: the next one goes on.
        if (stream.avail_in == 0 && stream.avail_out > 0 && !last) return Verdict::Pending;
    }
}

EntryReading InflatePipeline::byLibzip(
    zip_uint64_t index, const std::function<void(const char*, std::size_t)>& sink) const {
    return readEntry(zip_, index, sink);
}

// sink and idle run without the lock. If one throws, the job stays at the front of jobs_ until a
// read of a later entry or the destructor disposes of it.
EntryReading InflatePipeline::read(zip_uint64_t index,
                                   const std::function<void(const char*, std::size_t)>& given,
                                   const std::function<void()>& idle) {
    static const std::function<void(const char*, std::size_t)> dropped = [](const char*,
                                                                            std::size_t) {};
    const auto& sink = bytes_ == InflatedBytes::Given ? given : dropped;
    if (workers_.empty()) return byLibzip(index, sink);
    {
        std::unique_lock hold(lock_);
        awaited_ = index;
        // The jobs of the entries passed over go, once no worker is on them.
        while (!jobs_.empty() && jobs_.front()->index < index) {
            Job& front = *jobs_.front();
            if (front.busy) {
                // Workers give notice only for the awaited entry, which this one is not, so its
                // end is noticed when the wait times out.
                jobDone_.wait_for(hold, IdleEvery);
                continue;
            }
            // Takes the job out of offered_ before it is destroyed, so no worker can pick up a
            // dangling pointer.
            finish(front, Verdict::Doubtful);
            for (const Chunk& bytes : front.out) queued_ -= bytes.size;
            jobs_.pop_front();
        }
        // When entry 7 follows entry 3 and no job is left, reading resumes at 7 and the entries
        // between are not opened.
        if (jobs_.empty() && nextToRead_ < index) nextToRead_ = index;
    }
    readAhead(nullptr);
    Job* job = nullptr;
    {
        std::lock_guard hold(lock_);
        if (!jobs_.empty() && jobs_.front()->index == index) job = jobs_.front().get();
    }
    if (!job || job->route == Route::Caller) {
        EntryReading reading = byLibzip(index, sink);
        std::lock_guard hold(lock_);
        if (job) jobs_.pop_front();
        return reading;
    }
    std::uint64_t done = 0;  // bytes given to the sink
    Verdict verdict = Verdict::Pending;
    while (verdict == Verdict::Pending) {
        readAhead(job);
        std::deque<Chunk> ready;
        {
            std::unique_lock hold(lock_);
            // What is offered may be less than a batch, and no worker would be woken for it
            // otherwise.
            if (job->out.empty() && job->verdict == Verdict::Pending) wakeWorker(true);
            if (job->out.empty() && job->verdict == Verdict::Pending &&
                jobDone_.wait_for(hold, IdleEvery) == std::cv_status::timeout) {
                hold.unlock();
                if (idle) idle();
                continue;
            }
            ready.swap(job->out);
            for (const Chunk& bytes : ready) queued_ -= bytes.size;
            // The verdict is taken only when no output is left, so all inflated bytes reach the
            // sink before the loop ends.
            if (ready.empty()) verdict = job->verdict;
        }
        for (const Chunk& bytes : ready) {
            sink(bytes.bytes.get(), bytes.size);
            done += bytes.size;
        }
    }
    {
        // A failed read can decide the job while a worker is still on an earlier chunk, so it is
        // not destroyed before that worker is done.
        std::unique_lock hold(lock_);
        while (job->busy) jobDone_.wait_for(hold, IdleEvery);
        jobs_.pop_front();
    }
    if (verdict == Verdict::Clean) return {EntryFault::None, done};
    if (verdict == Verdict::Bigger) return {EntryFault::BiggerThanDeclared, done};
    // What is wrong, as libzip tells it; with nothing given yet, from the start.
    if (done == 0) return byLibzip(index, sink);
    // Bytes already given cannot be taken back, so this pass only finds the fault. If libzip finds
    // none, the entry is still reported as Damaged, because the sink did not get a verified whole;
    // size tells what it did get.
    EntryReading reading = byLibzip(index, dropped);
    if (reading.fault == EntryFault::None) reading.fault = EntryFault::Damaged;
    reading.size = done;
    return reading;
}

}  // namespace quorvex::archive
