// Any bytes as an archive that libzip opens: every entry inflated on worker threads gives the
// fault libzip gives reading it alone, and the same bytes when it has none; the records are
// read however they lie, and nothing is read outside the archive.
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "machine/programs/archive/inflate_pipeline.h"

namespace {

using namespace quorvex::archive;
using quorvex::fuzz::require;

struct ZipFree {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, ZipFree>;

Zip open(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (source && !zip) zip_source_free(source);
    zip_error_fini(&error);
    return Zip(zip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view archive(reinterpret_cast<const char*>(data), size);
    Zip zip = open(archive);
    Zip reference = open(archive);
    if (!zip || !reference) return 0;
    ReadAt readAt = [&](std::uint64_t offset, char* into, std::size_t count) {
        require(offset <= archive.size(), "nothing is read past the archive's end");
        std::size_t length = std::min<std::size_t>(count, archive.size() - offset);
        std::copy_n(archive.data() + offset, length, into);
        return length;
    };
    InflatePipeline pipeline(zip.get(), readAt, archive.size(), InflatedBytes::Given, 2);
    zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // Entries past a few hundred are left: a huge count in a small archive is no slower here.
    for (zip_int64_t index = 0; index < std::min<zip_int64_t>(count, 300); ++index) {
        auto entry = static_cast<zip_uint64_t>(index);
        std::string got, want;
        EntryFault fault =
            pipeline
                .read(
                    entry,
                    [&](const char* bytes, std::size_t length) { got.append(bytes, length); },
                    nullptr)
                .fault;
        EntryFault expected =
            readEntry(reference.get(), entry, [&](const char* bytes, std::size_t length) {
                want.append(bytes, length);
            }).fault;
        require(fault == expected, "an entry's fault is the one libzip finds");
        if (expected == EntryFault::None)
            require(got == want, "a sound entry's bytes are libzip's");
    }
    return 0;
}
