#pragma once
// The data of one file as libzip takes it for an entry: already deflated by the pipeline, so
// libzip copies it into the archive as it stands. A file the pipeline stores is given as its
// own bytes and named stored once its end is reached: libzip takes the entry's method from
// that last look, and writes the local header again with it.
#include <zip.h>

#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "machine/failure.h"
#include "machine/programs/archive/deflate_pipeline.h"

namespace quorvex::archive {

struct EntryProgress {
    // Called when libzip starts on the entry, and when its last byte is written.
    std::function<void(std::size_t file)> started;
    std::function<void(std::size_t file, std::uint64_t size, std::uint64_t packed, bool stored)>
        finished;
    std::function<void(std::size_t file, FailureCode failure)> failed;
    std::function<void()> idle;  // while waiting for the deflating threads
    // What stopped the run from inside libzip (Ctrl+C, a closed front end), thrown again by
    // the caller once libzip has given up.
    std::exception_ptr stopped;
};

// File `file` of the pipeline; null with `error` set when libzip refuses it.
zip_source_t* createEntrySource(DeflatePipeline& pipeline, std::size_t file, std::uint64_t size,
                                std::time_t modified, EntryProgress& progress, zip_error_t& error);

}  // namespace quorvex::archive
