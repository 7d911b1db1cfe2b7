#include "machine/programs/archive/deflate_pipeline.h"

#include <libdeflate.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>

namespace quorvex::archive {

namespace {

// A file up to this size is deflated in one piece by libdeflate, which compresses better and
// faster than zlib but only whole buffers; larger files go in pieces of this size through zlib,
// whose sync flush lets the pieces follow one another in one stream.
constexpr std::uint64_t PieceBytes = 256 << 10;
constexpr std::size_t DictionaryBytes = 32 * 1024;
// What the deflated pieces waiting for the writer may hold, with those being deflated counted
// at their files' size: however large the tree, the queue holds no more than this.
constexpr std::uint64_t QueueBytes = 8 << 20;
// libdeflate's level 7 packs tighter than zlib's default level and still runs faster.
constexpr int WholeLevel = 7;
constexpr int PartLevel = Z_DEFAULT_COMPRESSION;

// The compressor refused its input: no fault of the file's, nor a shortage of memory.
struct CompressorFailed : Failure {
    CompressorFailed() : Failure(FailureCode::IllegalFunctionCall) {}
};

// Each thread keeps its buffers and compressors from piece to piece: allocating them anew
// each time makes the threads queue for the host's memory map.
struct Scratch {
    std::string input;
    std::string output;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> whole{
        libdeflate_alloc_compressor(WholeLevel), libdeflate_free_compressor};
    z_stream part{};
    int partStart = Z_OK;  // what starting the part compressor gave

    Scratch() {
        if (!whole) throw std::bad_alloc();
        partStart = deflateInit2(&part, PartLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // Each buffer's largest size at once, so none grows by doubling past it.
        input.reserve(DictionaryBytes + PieceBytes);
        output.reserve(
            std::max<std::size_t>(libdeflate_deflate_compress_bound(whole.get(), PieceBytes),
                                  deflateBound(&part, PieceBytes) + 64));
    }
    ~Scratch() {
        if (partStart == Z_OK) deflateEnd(&part);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

Scratch& scratch() {
    thread_local Scratch mine;
    return mine;
}

std::string deflateWhole(Scratch& work, const char* input, std::size_t length) {
    work.output.resize(libdeflate_deflate_compress_bound(work.whole.get(), length));
    std::size_t size = libdeflate_deflate_compress(work.whole.get(), input, length,
                                                   work.output.data(), work.output.size());
    if (size == 0) throw CompressorFailed();
    return work.output.substr(0, size);
}

// One piece of a longer stream: primed with the bytes before it, ended with a sync flush so
// the next piece starts on a byte, or with the stream's end.
std::string deflatePart(Scratch& work, const char* dictionary, std::size_t dictionaryLength,
                        const char* input, std::size_t length, bool last) {
    z_stream& stream = work.part;
    if (work.partStart == Z_MEM_ERROR) throw std::bad_alloc();
    if (work.partStart != Z_OK || deflateReset(&stream) != Z_OK) throw CompressorFailed();
    if (dictionaryLength > 0)
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary),
                             static_cast<uInt>(dictionaryLength));
    work.output.resize(deflateBound(&stream, length) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = reinterpret_cast<Bytef*>(work.output.data());
    stream.avail_out = static_cast<uInt>(work.output.size());
    int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    bool complete = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    if (!complete) throw CompressorFailed();
    return work.output.substr(0, stream.total_out);
}

}  // namespace

unsigned deflateThreads() {
    // The cores this process may run on, which a task set or a container may narrow.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

DeflatePipeline::DeflatePipeline(Disk& disk, std::vector<PipelineFile> files, unsigned threads)
    : disk_(disk), files_(std::move(files)) {
    for (std::size_t file = 0; file < files_.size(); ++file) {
        firstPiece_.push_back(pieces_.size());
        std::uint64_t size = files_[file].size;
        std::uint64_t offset = 0;
        do {
            Piece piece;
            piece.file = file;
            piece.offset = offset;
            piece.length = size <= PieceBytes ? size : std::min(PieceBytes, size - offset);
            offset += piece.length;
            piece.last = offset >= size;
            pieces_.push_back(std::move(piece));
        } while (offset < size);
    }
    firstPiece_.push_back(pieces_.size());
    threads = std::max(1u, threads);
    minimumAhead_ = 2 * threads;
    for (unsigned index = 0; index < threads; ++index) workers_.emplace_back([this] { work(); });
}

DeflatePipeline::~DeflatePipeline() {
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

std::size_t DeflatePipeline::pieceCount(std::size_t file) const {
    return firstPiece_[file + 1] - firstPiece_[file];
}

void DeflatePipeline::work() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock hold(lock_);
            ++waitingWorkers_;
            workToDo_.wait(hold, [this] { return stopping_ || mayStartNext(); });
            --waitingWorkers_;
            if (stopping_) return;
            index = next_++;
            queued_ += pieces_[index].length;
        }
        DeflatedPiece result;
        try {
            result = deflate(pieces_[index]);
        } catch (const Failure& failure) {
            result.failure = failure.code();
        } catch (const std::bad_alloc&) {
            result.failure = FailureCode::OutOfMemory;
        }
        {
            std::lock_guard hold(lock_);
            queued_ = queued_ - pieces_[index].length + result.data.size();
            pieces_[index].result = std::move(result);
            pieces_[index].ready = true;
        }
        pieceDone_.notify_one();  // only the writer waits for pieces
    }
}

bool DeflatePipeline::mayStartNext() const {
    if (next_ >= pieces_.size()) return false;
    if (next_ < demand_ + minimumAhead_) return true;
    return queued_ + pieces_[next_].length <= QueueBytes;
}

DeflatedPiece DeflatePipeline::deflate(const Piece& piece) {
    DeflatedPiece result;
    result.size = piece.length;
    if (piece.length == 0) return result;  // stored, nothing to read
    std::size_t before =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.offset, DictionaryBytes));
    Scratch& work = scratch();
    std::string& bytes = work.input;
    bytes.resize(before + piece.length);
    {
        const PipelineFile& source = files_[piece.file];
        DiskFile file = source.hostDirectory->empty() && source.path
                            ? disk_.openRead(*source.path)
                            : disk_.openListed(*source.hostDirectory, *source.hostName);
        std::size_t got = file.readAt(piece.offset - before, bytes.data(), bytes.size());
        // A file that shrank since it was listed cannot be stored as listed.
        if (got != bytes.size()) throw Failure(FailureCode::DeviceIoError);
    }
    const char* input = bytes.data() + before;
    std::size_t length = static_cast<std::size_t>(piece.length);
    result.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, input, length));
    if (piece.offset == 0 && piece.last) {
        result.data = deflateWhole(work, input, length);
        // What deflate cannot shrink is stored. A file of several pieces is not judged: its
        // first pieces are given before the last is deflated.
        if (result.data.size() >= length) {
            result.data.assign(input, length);
            result.stored = true;
        }
    } else {
        result.data = deflatePart(work, bytes.data(), before, input, length, piece.last);
    }
    return result;
}

DeflatedPiece DeflatePipeline::take(std::size_t file, std::size_t piece, void (*idle)(void*),
                                    void* context) {
    std::size_t index = firstPiece_[file] + piece;
    std::unique_lock hold(lock_);
    if (index > demand_) {
        demand_ = index;
        if (waitingWorkers_ > 0) workToDo_.notify_all();
    }
    while (!pieces_[index].ready) {
        if (pieceDone_.wait_for(hold, std::chrono::milliseconds(50)) == std::cv_status::timeout &&
            idle) {
            hold.unlock();
            idle(context);
            hold.lock();
        }
    }
    DeflatedPiece result = std::move(pieces_[index].result);
    pieces_[index].result = DeflatedPiece{};
    queued_ -= result.data.size();
    if (waitingWorkers_ > 0) workToDo_.notify_all();
    return result;
}

}  // namespace quorvex::archive
