// Testing an archive: every entry inflated and checked, on every core, reported in order.
#include "machine/programs/archive/entry_check.h"
#include "machine/programs/archive/entry_refusal.h"
#include "machine/programs/archive/inflate_pipeline.h"
#include "machine/programs/archive/unzip_actions.h"

namespace quorvex::archive {

int testArchive(ScreenLines& screen, Disk& disk, const std::string& path, zip_t* zip) {
    // Returns how many entries have a fault, 0 when none has. A bad entry does not end the run;
    // the ones after it are still tested.
    screen.line("Testing ZIP: " + path);
    // libzip reports a missing archive as -1, which would become a huge unsigned count without the
    // clamp to 0.
    auto count = static_cast<zip_uint64_t>(std::max<zip_int64_t>(0, zip_get_num_entries(zip, 0)));
    DiskFile archive = disk.openRead(path);
    // The lambda refers to the open file, so the file is declared before the pipeline and the
    // refusals that read through it, and is destroyed after them.
    ReadAt readAt = [&](std::uint64_t offset, char* into, std::size_t size) {
        return archive.readAt(offset, into, size);
    };
    InflatePipeline pipeline(zip, readAt, archive.size(), InflatedBytes::Dropped,
                             inflateThreads(zip));
    EntryRefusals refusals(zip, readAt, archive.size());
    int faults = 0;
    for (zip_uint64_t index = 0; index < count; ++index) {
        // Only the fault matters here, so the data callback discards what it is given; the other
        // callback keeps the screen alive during a long entry.
        EntryFault fault =
            pipeline
                .read(
                    index, [](const char*, std::size_t) {}, [&] { screen.keepAlive(); })
                .fault;
        const char* name = zip_get_name(zip, index, 0);
        // An entry unpacking would refuse is a fault of the archive too.
        std::string refusal = refusals.of(index, name ? name : "");
        // A fault in the data takes precedence over a refusal in the message. An entry with both
        // still counts once below.
        std::string said = fault != EntryFault::None ? faultText(fault)
                           : refusal.empty()         ? "OK"
                                                     : "OK, but refused: " + refusal;
        screen.line("  Testing: " + padded(printable(name ? name : "?"), 14) + " " + said);
        if (fault != EntryFault::None || !refusal.empty()) ++faults;
    }
    if (faults == 0) {
        screen.line("No errors detected in " + path);
    } else {
        screen.line(std::to_string(faults) + " error(s) detected in " + path);
    }
    return faults;
}

}  // namespace quorvex::archive
