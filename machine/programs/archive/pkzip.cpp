// PKZIP: packs files into a new or an existing zip archive.
#include <zip.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/programs/archive/archive_names.h"
#include "machine/programs/archive/archive_programs.h"
#include "machine/programs/archive/archive_source.h"
#include "machine/programs/archive/deflate_pipeline.h"
#include "machine/programs/archive/entry_source.h"
#include "machine/programs/archive/file_gather.h"
#include "machine/programs/archive/open_archive.h"
#include "machine/programs/archive/screen_lines.h"

namespace quorvex {

namespace {

using namespace archive;

constexpr zip_uint32_t UnixRegularFile = 0100000;

// What the command line asked for. The parser always leaves at least one name here, so gathering
// has something to look for.
struct ZipCommand {
    GatherOptions gather;
    std::string archive;             // as typed, ".ZIP" added
    std::vector<std::string> names;  // "*.*" when none is given
};

// Options are letters after "-", alone or run together ("-rp"); nothing when one is unknown.
std::optional<ZipCommand> parseZipCommand(std::string_view tail, ScreenLines& screen) {
    ZipCommand command;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        // Options are accepted only before the archive's name. A later word starting with "-" is a
        // name to pack.
        if (word.front() == '-' && command.archive.empty()) {
            for (char letter : word.substr(1)) {
                switch (std::tolower(static_cast<unsigned char>(letter))) {
                    case 'r':
                        command.gather.recurse = Recurse::Yes;
                        break;
                    case 'p':
                        command.gather.storePaths = StorePaths::Yes;
                        break;
                    case 'w':
                        command.gather.hidden = HiddenFiles::Include;
                        break;
                    default:
                        screen.line(std::string("PKZIP: Unknown option -") + letter);
                        return std::nullopt;
                }
            }
        } else if (command.archive.empty()) {
            command.archive = withZipExtension(word);
        } else {
            command.names.push_back(word);
        }
    }
    if (command.archive.empty()) {
        screen.line("Usage: PKZIP [-r] [-p] [-w] archive[.ZIP] [names...]");
        return std::nullopt;
    }
    if (command.names.empty()) command.names.push_back("*.*");
    return command;
}

// The share of the size saved, rounded down: 1000 bytes packed to 333 give 667 * 100 / 1000, so
// "66%".
std::string percentSaved(std::uint64_t size, std::uint64_t packed) {
    // An empty file would divide by zero, and a packed size above the original would wrap the
    // unsigned subtraction.
    if (size == 0 || packed >= size) return "0%";
    return std::to_string((size - packed) * 100 / size) + "%";
}

// What one PKZIP run does once its files are known.
class ZipRun {
  public:
    // The screen and the disk are borrowed and must outlive the run. The object serves one run,
    // since the gathered files, the progress and the failure text stay in its fields.
    ZipRun(ScreenLines& screen, Disk& disk) : screen_(screen), disk_(disk) {}

    // Checks the archive's name, gathers the files, opens the archive and hands it to pack.
    // Nothing is opened for writing until at least one file has been found.
    int run(const ZipCommand& command) {
        std::string archive = disk_.fullPath(command.archive);
        if (dos::hasWildcards(archive)) {
            screen_.line("PKZIP: No wildcards in the archive's name: " + command.archive);
            return 1;
        }
        std::optional<dos::DirectoryEntry> existing = disk_.stat(archive);
        if (existing && existing->attributes.directory) {
            screen_.line("PKZIP: " + archive + " is a directory");
            return 1;
        }
        Excluded exclude;
        // An archive that is already there is described to the gathering by identity and size, so
        // that a pattern such as "*.*" does not pack it into itself. For a new archive the
        // description stays empty.
        if (existing) exclude = {disk_.identity(archive), existing->size};
        Gathered gathered = gatherFiles(disk_, command.names, command.gather, exclude);
        // Names without a match and skipped files are only reported here. The run goes on as long
        // as one file remains.
        for (const std::string& name : gathered.unmatched)
            screen_.line("PKZIP: No file(s) found for " + name);
        for (const std::string& message : gathered.skipped)
            screen_.line("PKZIP: " + printable(message));
        if (gathered.files.empty()) {
            screen_.line("PKZIP: Nothing to do!");
            return 1;
        }
        unreadable_ = gathered.unreadable;
        // The files move into the object because pack hands out pointers to their fields. The
        // vector must not grow or be reassigned while packing.
        files_ = std::move(gathered.files);
        zip_error_t error;
        zip_error_init(&error);
        zip_t* zip = openArchive(archive, error);
        if (!zip) {
            // The error's text has to be taken before zip_error_fini releases what the error
            // holds.
            screen_.line("PKZIP: " + archive + ": " + zipErrorText(error));
            zip_error_fini(&error);
            return 1;
        }
        zip_error_fini(&error);
        screen_.line(std::string(existing ? "Updating" : "Creating") + " ZIP: " + archive);
        // The handle passes to pack, which closes or discards it before returning.
        return pack(zip, archive);
    }

  private:
    // Opens the archive through a source built on the disk, creating it if absent and checking the
    // consistency of one that exists. Null on failure, with the reason in `error`.
    zip_t* openArchive(const std::string& archive, zip_error_t& error) {
        zip_source_t* source = createArchiveSource(disk_, archive, error);
        if (!source) return nullptr;
        zip_t* zip = zip_open_from_source(source, ZIP_CREATE | ZIP_CHECKCONS, &error);
        // libzip takes over the source only when the opening succeeds. After a failure it is still
        // ours to free.
        if (!zip) zip_source_free(source);
        return zip;
    }

    // libzip writes the entries it keeps in their places first, then the new ones in the
    // order they were added: the pipeline deflates them in that order.
    std::vector<std::size_t> writingOrder(zip_t* zip) {
        // New entries are numbered from here, after all those already in the archive.
        zip_int64_t count = zip_get_num_entries(zip, 0);
        std::vector<zip_int64_t> place(files_.size());
        zip_int64_t added = 0;
        for (std::size_t index = 0; index < files_.size(); ++index) {
            zip_int64_t found = zip_name_locate(zip, files_[index].storedName.c_str(), 0);
            // A stored name already in the archive keeps its index, since addEntry replaces that
            // entry in place. With A, B, C in the archive and X, B, Y to pack, the places are 3,
            // 1, 4 and the order is B, X, Y.
            place[index] = found >= 0 ? found : count + added++;
        }
        std::vector<std::size_t> order(files_.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
            return place[left] < place[right];
        });
        return order;
    }

    // Registers one file with libzip. `position` counts in writing order, the same order as the
    // pipeline's files, so the source draws the data that belongs to this name. False when the
    // source or the entry cannot be made.
    bool addEntry(zip_t* zip, DeflatePipeline& pipeline, std::size_t position,
                  const GatheredFile& file) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            createEntrySource(pipeline, position, file.size, file.modified, progress_, error);
        zip_error_fini(&error);
        if (!source) return false;
        // Names beyond 7 bits are declared as UTF-8, so that they are not taken for another code
        // page. For plain names libzip decides.
        zip_flags_t encoding =
            isUtf8Beyond7Bit(file.storedName) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
        // With the overwrite flag a name already present is replaced. Without it libzip would
        // refuse the duplicate.
        zip_int64_t index =
            zip_file_add(zip, file.storedName.c_str(), source, ZIP_FL_OVERWRITE | encoding);
        if (index < 0) {
            // A successful add gives the source to libzip, so it may be freed only on this path.
            zip_source_free(source);
            return false;
        }
        // The Unix mode above, as Unix zip tools store it (a regular file with the host's
        // permission bits, or those read-only says), the DOS attributes (read-only, archive)
        // below.
        zip_uint32_t permissions = file.permissions.value_or(file.readOnly ? 0444 : 0644);
        zip_uint32_t mode = UnixRegularFile | permissions;
        // Mode 0100644 is 0x81A4, so a writable file gets 0x81A40020. A read-only one with mode
        // 0100444 gets 0x81240021.
        zip_uint32_t attributes = (mode << 16) | (file.readOnly ? 0x01 : 0x00) | 0x20;
        // Naming Unix as the system tells readers that the upper half holds a mode.
        zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         attributes);
        return true;
    }

    // Sets up the pipeline and the progress callbacks, registers the entries, then closes the
    // archive. Adding an entry writes nothing: libzip reads the sources during zip_close, so the
    // pipeline and the callbacks must live until that call is over.
    int pack(zip_t* zip, const std::string& archive) {
        std::vector<std::size_t> order = writingOrder(zip);
        std::vector<PipelineFile> pipelineFiles;
        // The pipeline gets pointers into files_, in writing order. Its position n is therefore
        // files_[order[n]], and the callbacks below translate the same way.
        for (std::size_t index : order)
            pipelineFiles.push_back({&files_[index].hostDirectory, &files_[index].hostName,
                                     files_[index].size, &files_[index].path});
        DeflatePipeline pipeline(disk_, std::move(pipelineFiles), deflateThreads());
        // These callbacks capture locals of this function by reference, so they must not be called
        // after it returns.
        progress_.started = [&](std::size_t position) {
            // The line is left open here, and the finished callback completes it with the result.
            screen_.write("  Adding: " + padded(printable(files_[order[position]].storedName), 14));
        };
        progress_.finished = [&](std::size_t, std::uint64_t size, std::uint64_t packed,
                                 bool stored) {
            screen_.line(stored ? " Storing (0%), done."
                                : " Deflating (" + percentSaved(size, packed) + "), done.");
        };
        // The reason is kept rather than shown, because the "Adding" line may still be open. It is
        // reported once zip_close has failed.
        progress_.failed = [&](std::size_t position, FailureCode failure) {
            const std::string& file = files_[order[position]].path;
            failed_ = failure == FailureCode::IllegalFunctionCall ? "cannot pack " + file
                      : failure == FailureCode::OutOfMemory
                          ? "not enough memory to pack " + file
                          : "cannot read " + file + ": " + failureText(failure);
        };
        // keepAlive throws when the user interrupts. The exception reaches this function as
        // progress_.stopped, tested after the close.
        progress_.idle = [&] { screen_.keepAlive(); };
        for (std::size_t position = 0; position < order.size(); ++position) {
            if (!addEntry(zip, pipeline, position, files_[order[position]])) {
                screen_.line("PKZIP: cannot add " + printable(files_[order[position]].storedName) +
                             ": " + zipErrorText(*zip_get_error(zip)));
                // Discarding drops all the entries added so far and leaves the archive on disk
                // untouched.
                zip_discard(zip);
                return 1;
            }
        }

        // A successful close also frees the handle. After a failed one the handle is still open,
        // and each path below must discard it.
        if (zip_close(zip) != 0) {
            // Ends the "Adding" line that the failure cut short.
            screen_.line("");
            if (progress_.stopped) {
                zip_discard(zip);
                screen_.line("PKZIP: Stopped, " + archive + " left as it was");
                // The handle is already discarded by now, so the exception can leave without
                // leaking it.
                std::rethrow_exception(progress_.stopped);
            }
            // The text from the failed callback names the file, so it is preferred to libzip's
            // general error.
            std::string reason = failed_.empty() ? zipErrorText(*zip_get_error(zip)) : failed_;
            screen_.line("PKZIP: " + archive + " not written: " + reason);
            zip_discard(zip);
            return 1;
        }
        // The archive is complete at this point, but files left out still make the exit code 1.
        if (unreadable_ == 0) return 0;
        screen_.line("PKZIP: " + std::to_string(files_.size()) + " file(s) packed, " +
                     std::to_string(unreadable_) + " left out: they could not be read");
        return 1;
    }

    ScreenLines& screen_;
    Disk& disk_;
    std::vector<GatheredFile> files_;
    EntryProgress progress_;
    std::string failed_;  // why a file could not be packed, if one could not
    int unreadable_ = 0;  // files and directories left out as unreadable
};

}  // namespace

// Returns 0 only when the archive was written and no file was left out as unreadable. A Failure
// thrown during the run is shown as text and becomes 1.
int pkzipMain(dos::Process& process, std::string_view commandTail) {
    ScreenLines screen(process);
    std::optional<ZipCommand> command = parseZipCommand(commandTail, screen);
    if (!command) return 1;
    fixTimeZone();
    Disk disk(process.dos());
    try {
        return ZipRun(screen, disk).run(*command);
    } catch (const Failure& failure) {
        screen.line("PKZIP: " + failureText(failure.code()));
        return 1;
    }
}

}  // namespace quorvex
