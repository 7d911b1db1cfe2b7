// Testing an archive: every entry inflated and checked, several at once, reported in order.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "machine/programs/archive/deflate_pipeline.h"
#include "machine/programs/archive/entry_check.h"
#include "machine/programs/archive/unzip_actions.h"

namespace quorvex::archive {

namespace {

// Below this many bytes in all an archive is tested on one thread.
constexpr std::uint64_t ParallelBytes = 4 << 20;

struct Verdicts {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::optional<EntryFault>> faults;
    std::atomic<std::size_t> next{0};
};

void testEntries(zip_t* zip, Verdicts& verdicts) {
    for (;;) {
        std::size_t index = verdicts.next++;
        if (index >= verdicts.faults.size()) return;
        EntryFault fault = readEntry(zip, index, [](const char*, std::size_t) {}).fault;
        {
            std::lock_guard hold(verdicts.lock);
            verdicts.faults[index] = fault;
        }
        verdicts.changed.notify_all();
    }
}

std::uint64_t totalSize(zip_t* zip) {
    std::uint64_t total = 0;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) == 0)
            total += stat.comp_size;
    }
    return total;
}

// Prints each entry's verdict as soon as it and those before it are known.
int reportInOrder(ScreenLines& screen, Verdicts& verdicts, const std::vector<std::string>& names) {
    int faults = 0;
    for (std::size_t index = 0; index < names.size(); ++index) {
        std::optional<EntryFault> fault;
        {
            std::unique_lock hold(verdicts.lock);
            while (!verdicts.faults[index]) {
                if (verdicts.changed.wait_for(hold, std::chrono::milliseconds(50)) ==
                    std::cv_status::timeout) {
                    hold.unlock();
                    screen.keepAlive();
                    hold.lock();
                }
            }
            fault = verdicts.faults[index];
        }
        screen.line("  Testing: " + padded(printable(names[index]), 14) + " " + faultText(*fault));
        if (*fault != EntryFault::None) ++faults;
    }
    return faults;
}

}  // namespace

int testArchive(ScreenLines& screen, Disk& disk, const std::string& path, zip_t* zip) {
    screen.line("Testing ZIP: " + path);
    auto count = static_cast<std::size_t>(zip_get_num_entries(zip, 0));
    Verdicts verdicts;
    verdicts.faults.resize(count);
    std::vector<std::string> names;
    for (std::size_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(zip, index, 0);
        names.emplace_back(name ? name : "?");
    }
    // Each helper thread reads the archive through an archive of its own.
    std::vector<OpenZip> readers;
    unsigned threads = totalSize(zip) < ParallelBytes ? 1 : deflateThreads();
    for (unsigned index = 1; index < std::min<std::size_t>(threads, count); ++index) {
        std::string reason;
        if (OpenZip reader = openForReading(disk, path, reason, Consistency::Trust))
            readers.push_back(std::move(reader));
    }
    std::vector<std::thread> workers;
    for (OpenZip& reader : readers)
        workers.emplace_back([&verdicts, zip = reader.get()] { testEntries(zip, verdicts); });
    workers.emplace_back([&verdicts, zip] { testEntries(zip, verdicts); });
    int faults = 0;
    try {
        faults = reportInOrder(screen, verdicts, names);
    } catch (...) {
        // Ctrl+C or a closed front end: the helpers stop after the entry they are on.
        verdicts.next = count;
        for (std::thread& worker : workers) worker.join();
        throw;
    }
    for (std::thread& worker : workers) worker.join();
    if (faults == 0) {
        screen.line("No errors detected in " + path);
    } else {
        screen.line(std::to_string(faults) + " error(s) detected in " + path);
    }
    return faults;
}

}  // namespace quorvex::archive
