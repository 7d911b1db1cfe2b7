/*
 * Turns paths as typed into a drive number and a list of names from the root, then hands the work
 * to the drive object behind that number. Parsing consults only the current drive and each drive's
 * current directory; whether the names exist is left to the drive. Drives are created once from
 * the configuration, as system, image or host drives, and host drives share one directory cache.
 * Wildcards and renames between drives are checked here, before a drive is asked to do anything.
 */
#include "machine/dos/dos.h"

#include <fcntl.h>

#include <algorithm>

#include "machine/dos/drive.h"
#include "machine/dos/fat/image_drive.h"
#include "machine/dos/host/host_drive.h"
#include "machine/dos/host/host_files.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/open_file.h"
#include "machine/dos/pattern.h"
#include "machine/dos/system/system_drive.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

constexpr int DriveCount = 26;

bool isSeparator(char character) {
    return character == '\\' || character == '/';
}

// Gives 0 for "a:" or "A:" and 25 for "Z:". Without a letter before the colon, as in "1:", there
// is no drive, and the text is parsed as a name.
std::optional<int> driveLetter(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return std::nullopt;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return std::nullopt;
}

// "README." names README: trailing dots mean nothing to DOS.
std::string withoutTrailingDots(std::string_view name) {
    std::size_t last = name.find_last_not_of('.');
    return std::string(last == std::string_view::npos ? std::string_view()
                                                      : name.substr(0, last + 1));
}

// Applies one name to the path built so far: from DOCS, OLD the name ".." leaves DOCS, and "NEW."
// adds NEW. A name of three or more dots has nothing left after trimming and changes nothing.
void applyComponent(std::vector<std::string>& components, std::string_view name) {
    if (name.empty() || name == ".") return;
    if (name == "..") {
        if (!components.empty()) components.pop_back();  // never above the root
        return;
    }
    std::string kept = withoutTrailingDots(name);
    if (!kept.empty()) components.push_back(std::move(kept));
}

std::string upperText(std::string_view text) {
    std::string result(text);
    // Only ASCII letters change; other bytes pass through as they are.
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return result;
}

// No components give "\", and DOCS, OLD give "\DOCS\OLD", so the root is the one result that ends
// in a backslash.
std::string joinedFromRoot(const std::vector<std::string>& components) {
    std::string text = "\\";
    for (std::size_t index = 0; index < components.size(); ++index) {
        if (index > 0) text += '\\';
        text += components[index];
    }
    return text;
}

std::unique_ptr<Drive> driveFor(const DriveMapping& mapping,
                                const std::vector<std::string>& systemFiles, HostCalls& host,
                                std::shared_ptr<DirectoryCache>& cache) {
    if (mapping.kind == DriveMapping::Kind::System)
        return std::make_unique<SystemDrive>(systemFiles);
    if (mapping.disk == DriveMapping::Disk::Image)
        return std::make_unique<fat::ImageDrive>(mapping.kind, mapping.hostPath, host,
                                                 mapping.partition);
    // Made for the first host drive and handed back through the reference, so that later host
    // drives get the same cache. A configuration without host drives makes none.
    if (!cache) cache = newDirectoryCache(host);
    return std::make_unique<HostDrive>(mapping.kind, mapping.hostPath, host, cache);
}

struct PatternParts {
    std::string directory;  // as typed; empty for the current directory
    std::string name;       // the last name, wildcards kept as typed
};

// "C:\DOCS\*.TXT" -> "C:\DOCS\" and "*.TXT". The name is split off before the path is
// parsed, since parsing drops trailing dots and "*." differs from "*".
PatternParts splitPattern(std::string_view pattern) {
    std::size_t separator = pattern.find_last_of("\\/");
    // The separator stays with the directory: "\*.TXT" must give "\", the root, because an empty
    // directory means the current one.
    if (separator != std::string_view::npos)
        return {std::string(pattern.substr(0, separator + 1)),
                std::string(pattern.substr(separator + 1))};
    // "C:*.TXT" gives "C:", which parses to the current directory of drive C.
    if (pattern.size() >= 2 && pattern[1] == ':')
        return {std::string(pattern.substr(0, 2)), std::string(pattern.substr(2))};
    return {"", std::string(pattern)};
}

std::string_view lastName(std::string_view path) {
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // the name.
    return path.substr(path.find_last_of("\\/:") + 1);
}

}  // namespace

std::string ParsedPath::text() const {
    std::string path(1, static_cast<char>('A' + drive));
    path += ':';
    path += upperText(joinedFromRoot(components));
    return path;
}

Dos::Dos(const DriveConfig& config, std::vector<std::string> systemFiles)
    : Dos(config, std::move(systemFiles), realHostCalls()) {}

Dos::Dos(const DriveConfig& config, std::vector<std::string> systemFiles, HostCalls& host)
    : host_(host) {
    drives_.resize(DriveCount);
    std::shared_ptr<DirectoryCache> cache;  // made with the first host drive
    for (int index = 0; index < DriveCount; ++index)
        if (config[index]) drives_[index] = driveFor(*config[index], systemFiles, host_, cache);
    // The system drive is where the programs are, so it is current at start.
    for (int preferred : {DriveZ, DriveC}) {
        if (drives_[preferred]) {
            currentDrive_ = preferred;
            return;
        }
    }
    auto first =
        std::find_if(drives_.begin(), drives_.end(), [](const auto& d) { return d != nullptr; });
    // With no drive configured, C is current all the same, and calls that go to it fail with
    // PathNotFound.
    currentDrive_ = first == drives_.end() ? DriveC : static_cast<int>(first - drives_.begin());
}

Dos::~Dos() {
    // Runs before the members are destroyed, so the drives still exist while files are being
    // closed.
    closeAll();
}

DiskSectors* Dos::diskSectors(int index) {
    return drive(index).sectors();
}

void Dos::flush() {
    for (const std::unique_ptr<Drive>& each : drives_)
        if (each) each->flush();
}

const Drive& Dos::drive(int index) const {
    // A number out of range and a letter with no drive fail alike, so callers can pass on a parsed
    // drive without checking it first.
    if (!driveExists(index)) throw Failure(FailureCode::PathNotFound);
    return *drives_[index];
}

Drive& Dos::drive(int index) {
    if (!driveExists(index)) throw Failure(FailureCode::PathNotFound);
    return *drives_[index];
}

bool Dos::driveExists(int index) const {
    return index >= 0 && index < DriveCount && drives_[index] != nullptr;
}

bool Dos::driveReady(int index) const {
    return driveExists(index) && drives_[index]->ready();
}

DriveMapping::Kind Dos::driveKind(int index) const {
    return drive(index).kind();
}

void Dos::setCurrentDrive(int index) {
    // Called for its failure alone: a missing drive throws here and leaves the current drive as it
    // was.
    drive(index);
    currentDrive_ = index;
}

std::string Dos::currentDirectory(int index) const {
    return joinedFromRoot(drive(index).currentDirectory);
}

std::string Dos::volumeLabel(int index) const {
    return drive(index).label();
}

void Dos::setVolumeLabel(int index, const std::string& label) {
    drive(index).setLabel(label);
}

std::uint32_t Dos::volumeSerial(int index) const {
    return drive(index).serial();
}

DiskSpace Dos::diskSpace(int index) const {
    return drive(index).space();
}

// With \DOCS current on C, "C:..\GAMES\" becomes drive 2 and the single name GAMES. A drive letter
// that has no drive throws.
ParsedPath Dos::parse(std::string_view path) const {
    ParsedPath parsed;
    parsed.drive = currentDrive_;
    if (std::optional<int> letter = driveLetter(path)) {
        parsed.drive = *letter;
        path.remove_prefix(2);
    }
    const Drive& owner = drive(parsed.drive);
    // A path without a leading separator, "C:" alone included, starts from the current directory
    // of the drive it names, which need not be the current drive.
    if (path.empty() || !isSeparator(path.front())) parsed.components = owner.currentDirectory;
    std::size_t start = 0;
    // The last name has no separator after it, so its end is the end of the path, and start then
    // passes the size and ends the loop. Doubled or trailing separators give empty names, which
    // applyComponent skips.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        applyComponent(parsed.components, path.substr(start, end - start));
        start = end + 1;
    }
    return parsed;
}

std::filesystem::path Dos::hostPath(std::string_view path) const {
    ParsedPath parsed = parse(path);
    return drive(parsed.drive).hostPath(parsed.components);
}

std::optional<DirectoryEntry> Dos::stat(std::string_view path) const {
    ParsedPath parsed = parse(path);
    return drive(parsed.drive).stat(parsed.components);
}

std::optional<std::string> Dos::longName(std::string_view path) const {
    ParsedPath parsed = parse(path);
    return drive(parsed.drive).longName(parsed.components);
}

std::vector<DirectoryEntry> Dos::listDirectory(std::string_view directory,
                                               const ListOptions& options) const {
    ParsedPath parsed = parse(directory);
    return drive(parsed.drive).list(parsed.components, options);
}

void Dos::forEachEntry(std::string_view directory, const ListOptions& options,
                       const EntryVisit& visit) const {
    ParsedPath parsed = parse(directory);
    drive(parsed.drive).listEach(parsed.components, options, visit);
}

std::unique_ptr<WalkedDirectory> Dos::openDirectory(std::string_view directory) const {
    ParsedPath parsed = parse(directory);
    return drive(parsed.drive).openDirectory(parsed.components);
}

std::optional<HostIdentity> Dos::hostIdentity(std::string_view path) const {
    ParsedPath parsed = parse(path);
    return drive(parsed.drive).identity(parsed.components);
}

void Dos::changeDirectory(std::string_view path) {
    ParsedPath parsed = parse(path);
    Drive& owner = drive(parsed.drive);
    Components directory = owner.directoryToEnter(parsed.components);
    // DOS keeps at most this much of a current directory: "C:" and it fill the 66 columns
    // after " Directory of ", so every listing of it shows the whole path on one row.
    if (joinedFromRoot(directory).size() > MostCurrentDirectory)
        throw Failure(FailureCode::PathNotFound);
    owner.currentDirectory = std::move(directory);
}

void Dos::sweepLeftTemporaries(std::string_view directory) {
    // Even a missing drive or directory is passed over quietly, so the sweep cannot make its
    // caller fail with a Failure. Other exceptions still get through.
    try {
        ParsedPath parsed = parse(directory);
        drive(parsed.drive).sweepLeftTemporaries(parsed.components);
    } catch (const Failure&) {
        // Left for a later look.
    }
}

void Dos::makeDirectory(std::string_view path) {
    // An empty path would otherwise parse to the current directory itself.
    if (path.find_first_not_of(' ') == std::string_view::npos)
        throw Failure(FailureCode::PathNotFound);
    ParsedPath parsed = parse(path);
    drive(parsed.drive).makeDirectory(parsed.components);
}

void Dos::removeDirectory(std::string_view path) {
    ParsedPath parsed = parse(path);
    drive(parsed.drive).removeDirectory(parsed.components);
}

std::optional<RemovalStop> Dos::removeTree(std::string_view path, TreeTop top,
                                           const std::function<void()>& onEach) {
    ParsedPath parsed = parse(path);
    return drive(parsed.drive).removeTree(parsed.components, top, parsed.text(), onEach);
}

void Dos::deleteFiles(std::string_view pattern) {
    // Only the directory part is parsed; the name goes to the drive with its wildcards and
    // trailing dots as typed.
    PatternParts parts = splitPattern(pattern);
    ParsedPath parsed = parse(parts.directory);
    drive(parsed.drive).deleteFiles(parsed.components, parts.name);
}

void Dos::rename(std::string_view from, std::string_view to, ExistingName existing) {
    if (hasWildcards(from) || hasWildcards(to)) throw Failure(FailureCode::BadFileName);
    ParsedPath source = parse(from);
    ParsedPath target = parse(to);
    // A target without a letter is taken on the current drive, not on the source's: with D
    // current, renaming "C:A.TXT" to "B.TXT" fails here.
    if (source.drive != target.drive) throw Failure(FailureCode::RenameAcrossDisks);
    drive(source.drive).rename(source.components, std::move(target.components), existing);
}

void Dos::setAttributes(std::string_view path, const AttributeChange& change) {
    ParsedPath parsed = parse(path);
    drive(parsed.drive).setAttributes(parsed.components, change);
}

void Dos::setReadOnly(std::string_view path, bool readOnly) {
    // The other attributes stay unset in the change, which leaves them as they are on the file.
    AttributeChange change;
    change.readOnly = readOnly;
    setAttributes(path, change);
}

void Dos::setModified(std::string_view path, std::timespec time) {
    ParsedPath parsed = parse(path);
    drive(parsed.drive).setModified(parsed.components, time);
}

std::unique_ptr<PendingFile> Dos::openPendingFile(std::string_view path, ExistingFile existing) {
    // Tested on the text as typed and for the last name alone; the directories before it are left
    // to the drive.
    if (hasWildcards(lastName(path))) throw Failure(FailureCode::BadFileName);
    ParsedPath parsed = parse(path);
    return drive(parsed.drive).openPendingFile(parsed.components, existing);
}

void Dos::replaceFile(std::string_view path, std::string_view bytes) {
    std::unique_ptr<PendingFile> pending = openPendingFile(path, ExistingFile::Rewrite);
    pending->file().write(bytes);
    // The commit comes last, so an exception while writing leaves before the new contents are
    // committed.
    pending->commit();
}

std::unique_ptr<HeldDirectory> Dos::holdDirectory(std::string_view directory) {
    ParsedPath parsed = parse(directory);
    return drive(parsed.drive).holdDirectory(parsed.components);
}

File Dos::openListedHostFile(const std::filesystem::path& hostDirectory,
                             std::string_view hostName) const {
    // The name must be a single entry of the directory. The path operator below would discard
    // hostDirectory for a name starting with a slash, and an empty name would stand for the
    // directory itself.
    if (hostDirectory.empty() || hostName.empty() || hostName.find('/') != std::string_view::npos)
        throw Failure(FailureCode::PathFileAccessError);
    return openRegularFile(host_, AT_FDCWD, (hostDirectory / hostName).c_str(),
                           hostFlags(OpenMode::Read));
}

File Dos::openFile(std::string_view path, OpenMode mode) {
    if (hasWildcards(lastName(path))) throw Failure(FailureCode::BadFileName);
    ParsedPath parsed = parse(path);
    return drive(parsed.drive).open(parsed.components, mode);
}

}  // namespace quorvex::dos
