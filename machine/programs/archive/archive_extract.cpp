// Unpacking an archive into a target directory. Every file is a pending file that takes its
// own name only when all of it is there, so a failure, a full disk or a kill never leaves a
// half-written file where the real one should be, nor one under another name. The entries are
// inflated on every core; each directory of the target is found once and held open while its
// files are made in it.
#include <cctype>
#include <cstdint>
#include <list>
#include <optional>
#include <set>

#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/path_text.h"
#include "machine/programs/archive/archive_names.h"
#include "machine/programs/archive/entry_check.h"
#include "machine/programs/archive/entry_path.h"
#include "machine/programs/archive/entry_refusal.h"
#include "machine/programs/archive/inflate_pipeline.h"
#include "machine/programs/archive/unzip_actions.h"

namespace quorvex::archive {

namespace {

// The permission bits to give an unpacked file: those an archive made on Unix holds (never
// set-user-ID, set-group-ID or sticky); none where it holds none, so the file is made as any.
std::optional<std::uint16_t> permissionsOf(zip_t* zip, zip_uint64_t index) {
    std::optional<zip_uint32_t> mode = unixModeOf(zip, index);
    if (!mode || (*mode & 0777) == 0) return std::nullopt;
    return static_cast<std::uint16_t>(*mode & 0777);
}

// The write of a file stopped: the disk is full, or the drive failed.
struct WriteStopped {
    FailureCode code;
};

enum class Answer { Yes, No, All };

// The target's directories held open at once, those used last.
constexpr std::size_t HeldDirectories = 8;

// The directories of the target the files go into: each found, or made, once; the few used
// last held open, so a file is looked at and made through its directory rather than by its
// whole path.
class TargetDirectories {
  public:
    TargetDirectories(Disk& disk, std::string target) : disk_(disk), target_(std::move(target)) {
        known_.insert(target_);
    }

    // Whether the directory `path` is known to be there, found or made in this run.
    bool known(const std::string& path) const { return known_.count(path) > 0; }
    void note(const std::string& path) { known_.insert(path); }

    // The directory `path`, the target or one below it, held: a directory below the target
    // is opened through the one above it.
    DiskDirectory& held(const std::string& path) {
        for (auto at = held_.begin(); at != held_.end(); ++at) {
            if (at->first != path) continue;
            held_.splice(held_.begin(), held_, at);
            return held_.front().second;
        }
        std::size_t cut = path.find_last_of('\\');
        bool below = path.size() > target_.size() && path.compare(0, target_.size(), target_) == 0;
        DiskDirectory opened = below ? held(parentOf(path, cut)).holdDirectory(path.substr(cut + 1))
                                     : disk_.holdDirectory(path);
        if (held_.size() >= HeldDirectories) held_.pop_back();
        held_.emplace_front(path, std::move(opened));
        return held_.front().second;
    }

  private:
    // "C:\A\B" of "C:\A\B\C", "C:\" of "C:\A".
    static std::string parentOf(const std::string& path, std::size_t cut) {
        std::string parent = path.substr(0, cut);
        if (parent.size() == 2 && parent[1] == ':') parent += '\\';
        return parent;
    }

    Disk& disk_;
    std::string target_;  // the full DOS path of the target
    std::set<std::string> known_;
    std::list<std::pair<std::string, DiskDirectory>> held_;  // the one used last first
};

class Extraction {
  public:
    Extraction(ScreenLines& screen, Disk& disk, zip_t* zip, const std::string& archive,
               std::string target, ExtractOptions& options)
        : screen_(screen),
          zip_(zip),
          archive_(disk.openRead(archive)),
          target_(std::move(target)),
          options_(options),
          directories_(disk, target_),
          pipeline_(
              zip,
              [this](std::uint64_t offset, char* into, std::size_t size) {
                  return archive_.readAt(offset, into, size);
              },
              archive_.size(), InflatedBytes::Given, inflateThreads(zip)),
          refusals_(
              zip,
              [this](std::uint64_t offset, char* into, std::size_t size) {
                  return archive_.readAt(offset, into, size);
              },
              archive_.size()) {}

    int run() {
        screen_.line("Extracting ZIP into " + target_);
        zip_int64_t count = zip_get_num_entries(zip_, 0);
        for (zip_int64_t index = 0; index < count; ++index) {
            try {
                if (!extract(static_cast<zip_uint64_t>(index))) ++faults_;
            } catch (const WriteStopped&) {
                screen_.line("PKUNZIP: Disk full or write error in " + target_ +
                             ", extraction stopped");
                return ++faults_;
            }
        }
        return faults_;
    }

  private:
    void refuse(const std::string& name, const std::string& reason) {
        screen_.line("PKUNZIP: Refused " + printable(name) + ": " + reason);
    }

    // The directory the entry goes into, made where it is missing; empty when it cannot be.
    std::string directoryFor(const EntryPath& path, const std::string& name) {
        std::string directory = target_;
        if (options_.directories == Directories::Flatten) return directory;
        for (const std::string& part : path.directories) {
            std::string next = interpreter::pathInDirectory(directory, part);
            if (!directories_.known(next)) {
                DiskDirectory& parent = directories_.held(directory);
                std::optional<dos::DirectoryEntry> entry = parent.stat(part);
                if (!entry) {
                    parent.makeDirectory(part);
                } else if (!entry->attributes.directory) {
                    refuse(name, "a file stands where its directory " + part + " belongs");
                    return {};
                }
                directories_.note(next);
            }
            directory = std::move(next);
        }
        return directory;
    }

    Answer ask(const std::string& path) {
        if (options_.overwrite == Overwrite::All) return Answer::All;
        screen_.write("Overwrite " + path + " (Y/N/A)? ");
        std::string key = screen_.process().waitKey();
        char letter = key.size() == 1
                          ? static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])))
                          : 'N';
        screen_.line(std::string(1, letter == 'Y' || letter == 'A' ? letter : 'N'));
        if (letter == 'A') options_.overwrite = Overwrite::All;
        return letter == 'Y' ? Answer::Yes : letter == 'A' ? Answer::All : Answer::No;
    }

    // False when the entry was not unpacked for a fault or a refusal.
    bool extract(zip_uint64_t index) {
        zip_stat_t stat;
        if (zip_stat_index(zip_, index, 0, &stat) != 0) return false;
        std::string name = stat.name;
        if (std::string refusal = refusals_.of(index, name); !refusal.empty()) {
            refuse(name, refusal);
            return false;
        }
        EntryPath path = entryPathOf(name);
        try {
            if (path.fileName.empty()) {
                if (options_.directories == Directories::Recreate) directoryFor(path, name);
                return true;
            }
            std::string directory = directoryFor(path, name);
            if (directory.empty()) return false;
            return writeFile(index, stat, directory, path.fileName);
        } catch (const Failure& failure) {
            if (failure.code() == FailureCode::DeviceFault) throw WriteStopped{failure.code()};
            refuse(name, "cannot be written there: " + failureText(failure.code()));
            return false;
        }
    }

    bool writeFile(zip_uint64_t index, const zip_stat_t& stat, const std::string& directory,
                   const std::string& fileName) {
        std::string finalPath = interpreter::pathInDirectory(directory, fileName);
        DiskDirectory& into = directories_.held(directory);
        std::optional<dos::DirectoryEntry> existing = into.stat(fileName);
        if (existing) {
            if (existing->attributes.directory) {
                refuse(stat.name, "a directory of that name is there");
                return false;
            }
            if (ask(finalPath) == Answer::No) return true;
        }
        // Made first: a directory that refuses it is reported on a line of its own.
        PendingDiskFile file = into.openPending(
            fileName, existing ? dos::ExistingFile::Replace : dos::ExistingFile::Refuse);
        screen_.write(
            std::string(stat.comp_method == ZIP_CM_STORE ? "  Extracting: " : "  Inflating: ") +
            padded(printable(stat.name), 14));
        EntryReading reading;
        try {
            reading = pipeline_.read(
                index,
                [&](const char* bytes, std::size_t count) {
                    file.write(bytes, count);
                    screen_.keepAlive();
                },
                [&] { screen_.keepAlive(); });
            if (reading.fault == EntryFault::None) {
                file.setModified(stat.mtime);
                if (std::optional<std::uint16_t> bits = permissionsOf(zip_, index))
                    file.setPermissions(*bits);
                file.commit();
            }
        } catch (...) {
            // A full disk, Ctrl+C: the part written goes, the real name is untouched.
            screen_.line("");
            throw;
        }
        if (reading.fault != EntryFault::None) {
            screen_.line(" " + faultText(reading.fault) + ", not unpacked");
            return false;
        }
        screen_.line("");
        return true;
    }

    ScreenLines& screen_;
    zip_t* zip_;
    DiskFile archive_;  // read raw by the pipeline
    std::string target_;
    ExtractOptions& options_;
    TargetDirectories directories_;
    InflatePipeline pipeline_;
    EntryRefusals refusals_;
    int faults_ = 0;
};

}  // namespace

int extractArchive(ScreenLines& screen, Disk& disk, zip_t* zip, const std::string& archive,
                   const std::string& target, ExtractOptions& options) {
    return Extraction(screen, disk, zip, archive, target, options).run();
}

}  // namespace quorvex::archive
