/*
 * Hands one file's deflated pieces to libzip through a function source. libzip sends its commands
 * to `callback`, which passes them to `run`; `read` copies out the pieces that `nextPieceReady`
 * takes from the pipeline, in order, while the CRC and packed size add up. `stat` can vouch for
 * those two only after the end has been read. The pipeline and the progress object are held by
 * reference, so both must outlive the source, which libzip keeps until the archive is closed.
 */
#include "machine/programs/archive/entry_source.h"

#include <zlib.h>

#include <cstring>
#include <utility>

namespace quorvex::archive {

namespace {

struct EntryContext {
    DeflatePipeline& pipeline;
    std::size_t file;
    std::uint64_t size;
    std::time_t modified;
    EntryProgress& progress;
    // Pieces are asked for in rising order, on which the joined CRC depends.
    std::size_t nextPiece = 0;
    DeflatedPiece current;
    std::size_t currentAt = 0;  // bytes of `current` already given
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    bool storedData = false;  // the pieces are the file's own bytes
    // Set by the read that reaches the end; from then on `stat` gives the CRC, the packed size and
    // the final method.
    bool ended = false;
    zip_error_t error{};

    EntryContext(DeflatePipeline& owner, std::size_t index, std::uint64_t bytes, std::time_t time,
                 EntryProgress& watcher)
        : pipeline(owner), file(index), size(bytes), modified(time), progress(watcher) {
        zip_error_init(&error);
    }
    ~EntryContext() { zip_error_fini(&error); }

    // An empty file is stored; everything else arrives deflated, or stored when the pipeline
    // found deflate could not shrink it.
    bool stored() const { return size == 0; }

    static void idle(void* context) {
        auto* self = static_cast<EntryContext*>(context);
        if (self->progress.idle) self->progress.idle();
    }

    // False once every piece has been given.
    bool nextPieceReady() {
        if (nextPiece >= pipeline.pieceCount(file)) return false;
        current = pipeline.take(file, nextPiece++, idle, this);
        currentAt = 0;
        // The failure goes to the progress callback and into `error` as well: a false answer also
        // means the end of the pieces, and `read` tells the two apart by that error.
        if (current.failure) {
            if (progress.failed) progress.failed(file, *current.failure);
            zip_error_set(&error, ZIP_ER_READ, EIO);
            return false;
        }
        storedData = current.stored;
        // Joins the CRC of the bytes so far with the piece's own without going over the data
        // again. The length must be that of the bytes the second CRC covers, so the piece's `size`
        // stands here and its packed length below.
        crc = static_cast<std::uint32_t>(
            crc32_combine(crc, current.crc, static_cast<z_off_t>(current.size)));
        packed += current.data.size();
        return true;
    }

    zip_int64_t read(char* data, zip_uint64_t length) {
        if (stored()) {
            ended = true;
            return 0;
        }
        zip_uint64_t given = 0;
        while (given < length) {
            // Also true before the first piece, when both are zero, and after an empty one, so the
            // loop goes on until there are bytes or no pieces are left.
            if (currentAt == current.data.size()) {
                if (!nextPieceReady()) {
                    if (zip_error_code_zip(&error) != ZIP_ER_OK) return -1;
                    break;
                }
                continue;
            }
            // With 100 bytes asked for, 70 already given and 50 left in the piece, 30 are copied
            // and the other 20 wait for the next call.
            std::size_t part =
                std::min<std::size_t>(length - given, current.data.size() - currentAt);
            std::memcpy(data + given, current.data.data() + currentAt, part);
            currentAt += part;
            given += part;
            // libzip keeps every entry's source until the archive is closed: the last piece
            // goes once it is given, so the entries written hold no bytes.
            if (currentAt == current.data.size() && nextPiece >= pipeline.pieceCount(file)) {
                std::exchange(current, DeflatedPiece{});  // an empty assigned would keep the block
                currentAt = 0;
            }
        }
        // The read that hands over the last bytes still returns their count; the one after it
        // gives nothing and marks the end. `ended` keeps a repeated read from reporting the file
        // twice.
        if (given == 0 && !ended) {
            ended = true;
            if (progress.finished) progress.finished(file, size, packed, storedData);
        }
        return static_cast<zip_int64_t>(given);
    }

    zip_int64_t stat(void* data, zip_uint64_t length) {
        // The macro gives null and sets `error` when the buffer is too small for a zip_stat_t.
        auto* result = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error);
        if (!result) return -1;
        zip_stat_init(result);
        result->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
        result->size = size;
        result->mtime = modified;
        result->comp_method = stored() ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (ended) {
            if (storedData) result->comp_method = ZIP_CM_STORE;
            result->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            result->crc = crc;
            result->comp_size = stored() ? 0 : packed;
        }
        return sizeof(zip_stat_t);
    }

    zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                if (progress.started) progress.started(file);
                // `read` returns early for an empty file and reports nothing, so the file is
                // reported finished here.
                if (stored() && progress.finished) progress.finished(file, 0, 0, true);
                return 0;
            case ZIP_SOURCE_READ:
                return read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT:
                return stat(data, length);
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error, data, length);
            case ZIP_SOURCE_FREE:
                // The context belongs to the libzip source and goes with it; no member may be
                // touched after this.
                delete this;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_READABLE;
            default:
                zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

// Running out of memory becomes libzip's own memory error. Anything else thrown, by a progress
// callback for instance, is kept in `stopped`, while libzip sees a cancelled operation.
zip_int64_t callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* context = static_cast<EntryContext*>(userdata);
    try {
        return context->run(data, length, command);
    } catch (const std::bad_alloc&) {
        zip_error_set(&context->error, ZIP_ER_MEMORY, 0);
        return -1;
    } catch (...) {
        // Nothing may unwind through libzip.
        context->progress.stopped = std::current_exception();
        zip_error_set(&context->error, ZIP_ER_CANCELLED, 0);
        return -1;
    }
}

}  // namespace

zip_source_t* createEntrySource(DeflatePipeline& pipeline, std::size_t file, std::uint64_t size,
                                std::time_t modified, EntryProgress& progress, zip_error_t& error) {
    auto* context = new EntryContext(pipeline, file, size, modified, progress);
    zip_source_t* source = zip_source_function_create(callback, context, &error);
    // Once created, the source frees the context through ZIP_SOURCE_FREE; when creation fails no
    // such command comes, so it is deleted here.
    if (!source) delete context;
    return source;
}

}  // namespace quorvex::archive
