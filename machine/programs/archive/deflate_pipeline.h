#pragma once
// Deflates the files of an archive on every core while libzip writes them out in order.
// A file is cut into pieces; small files are one piece each, a large file is several, each
// deflated with the 32 KiB before it as its dictionary so that together they form one deflate
// stream. A file of one piece that deflate does not shrink is stored: its piece is its own
// bytes. The pieces deflated ahead of the writer hold a bounded number of bytes.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/failure.h"
#include "machine/programs/archive/disk.h"

namespace quorvex::archive {

// A file to deflate, named by what the caller holds for as long as the pipeline lives.
struct PipelineFile {
    const std::filesystem::path* hostDirectory = nullptr;  // its directory on the host
    const std::string* hostName = nullptr;                 // its name there
    std::uint64_t size = 0;
    // Its full DOS path, by which a file with no host directory (on an image) is opened.
    const std::string* path = nullptr;
};

struct DeflatedPiece {
    std::string data;        // the deflate stream's bytes for this piece, or its own if stored
    bool stored = false;     // the file is stored, not deflated
    std::uint32_t crc = 0;   // CRC-32 of the piece's own bytes
    std::uint64_t size = 0;  // bytes of the file in the piece
    // Why the piece is missing: the file's read failure, 7 when memory ran out, 5 when the
    // compressor refused it.
    std::optional<FailureCode> failure;
};

class DeflatePipeline {
  public:
    DeflatePipeline(Disk& disk, std::vector<PipelineFile> files, unsigned threads);
    ~DeflatePipeline();
    DeflatePipeline(const DeflatePipeline&) = delete;
    DeflatePipeline& operator=(const DeflatePipeline&) = delete;

    std::size_t pieceCount(std::size_t file) const;
    // Waits until piece `piece` of `file` is deflated, letting `idle` run now and then.
    DeflatedPiece take(std::size_t file, std::size_t piece, void (*idle)(void*), void* context);

  private:
    struct Piece {
        std::size_t file = 0;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool last = false;
        bool ready = false;
        DeflatedPiece result;
    };
    void work();
    bool mayStartNext() const;  // with the lock held
    DeflatedPiece deflate(const Piece& piece);

    Disk& disk_;
    std::vector<PipelineFile> files_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> firstPiece_;  // by file
    std::mutex lock_;
    std::condition_variable workToDo_;   // workers wait here for room in the queue
    std::condition_variable pieceDone_;  // the writer waits here for its piece
    std::size_t next_ = 0;               // the next piece a worker takes
    std::size_t demand_ = 0;             // the piece the writer wants now
    std::size_t minimumAhead_ = 0;       // pieces the workers may always be ahead by
    std::uint64_t queued_ = 0;  // bytes of the pieces ready and not taken, and being deflated
    int waitingWorkers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// Worker threads for this machine.
unsigned deflateThreads();

}  // namespace quorvex::archive
