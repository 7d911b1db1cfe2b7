/*
 * Reads an entry through libzip to its end, handing the bytes to a callback and turning whatever
 * goes wrong into one EntryFault. libzip's errors are mapped by faultOf, while the declared size
 * is checked here against the bytes counted.
 */
#include "machine/programs/archive/entry_check.h"

#include <memory>
#include <vector>

namespace quorvex::archive {

namespace {

constexpr std::size_t ReadBytes = 256 * 1024;

struct FileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

EntryFault faultOf(int zipError) {
    switch (zipError) {
        case ZIP_ER_CRC:
            return EntryFault::BadCrc;
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return EntryFault::Unsupported;
        default:
            // Any error not listed above, a failed read of the archive included, counts as damage.
            return EntryFault::Damaged;
    }
}

}  // namespace

std::string faultText(EntryFault fault) {
    switch (fault) {
        case EntryFault::None:
            return "OK";
        case EntryFault::BadCrc:
            return "bad CRC";
        case EntryFault::BiggerThanDeclared:
            return "data bigger than declared";
        case EntryFault::SmallerThanDeclared:
            return "data smaller than declared";
        case EntryFault::Damaged:
            return "damaged data";
        case EntryFault::Unsupported:
            return "method or encryption not supported";
    }
    return "damaged data";
}

EntryReading readEntry(zip_t* zip, zip_uint64_t index,
                       const std::function<void(const char*, std::size_t)>& sink) {
    EntryReading reading;
    zip_stat_t stat;
    if (zip_stat_index(zip, index, 0, &stat) != 0) {
        reading.fault = EntryFault::Damaged;
        return reading;
    }
    // Closes the entry on every way out, also when the sink throws.
    std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(zip, index, 0));
    if (!file) {
        reading.fault = faultOf(zip_error_code_zip(zip_get_error(zip)));
        return reading;
    }
    // One buffer per thread, reused from entry to entry: a sink must use the bytes before it
    // returns and must not call readEntry itself.
    thread_local std::vector<char> buffer(ReadBytes);
    for (;;) {
        zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            reading.fault = faultOf(zip_error_code_zip(zip_file_get_error(file.get())));
            return reading;
        }
        if (got == 0) break;
        auto count = static_cast<std::uint64_t>(got);
        // With 300000 bytes declared, a first read of 262144 passes; a second of 40000 would make
        // 302144, so only 37856 go to the sink and the reading ends as too big.
        if (reading.size + count > stat.size) {
            std::size_t allowed = static_cast<std::size_t>(stat.size - reading.size);
            sink(buffer.data(), allowed);
            reading.size += allowed;
            reading.fault = EntryFault::BiggerThanDeclared;
            return reading;
        }
        sink(buffer.data(), static_cast<std::size_t>(count));
        reading.size += count;
    }
    // Reached only when libzip reported the end without an error, so a bad CRC is named before a
    // short size.
    if (reading.size < stat.size) reading.fault = EntryFault::SmallerThanDeclared;
    return reading;
}

}  // namespace quorvex::archive
