// Typed DOS paths over a small real tree: a parsed path is a clean list of names that reads
// back the same; whatever a path resolves to lies inside its drive and agrees with stat; a
// listing holds unique legal short names in order.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "machine/ascii.h"
#include "machine/dos/dos.h"
#include "machine/dos/short_names.h"
#include "machine/failure.h"
#include "support/temp_tree.h"

namespace {

using namespace quorvex::dos;
using quorvex::Failure;
using quorvex::fuzz::FuzzInput;
using quorvex::fuzz::require;
using quorvex::testing::TempTree;

struct Fixture {
    TempTree outside;  // what a link out of the drive points at
    TempTree tree;
    DriveConfig drives;

    Fixture() {
        outside.file("secret.txt", "outside\n");
        tree.file("README.TXT", "hello\n");
        tree.file("docs/one.txt", "1\n");
        // Two long names with the same stem, and below them a directory with a blank in its name,
        // give the short names something to tell apart.
        tree.file("docs/My Long Name.txt", "2\n");
        tree.file("docs/My Long Name.doc", "3\n");
        tree.file("sub dir/nested/deep.txt", "4\n");
        tree.directory("EMPTY");
        // One link leads to a real directory outside the tree, the other to nothing at all.
        std::filesystem::create_symlink(outside.root(), tree.root() / "out");
        std::filesystem::create_symlink("nowhere", tree.root() / "broken");
        drives = defaultDriveConfig(tree.root());
        // This drive's root is a directory within the tree, so a path that climbed above it would
        // land among the tree's other files.
        drives[3] = DriveMapping{DriveMapping::Kind::Removable, tree.root() / "docs"};
    }
};

// Built on the first call and kept for the whole process, so the files are not made anew for each
// input. Every input shares it, so the checks must leave the tree as they found it.
Fixture& fixture() {
    static Fixture made;
    return made;
}

// Compares whole path components, not text, so /a/bc is not inside /a/b. The root counts as inside
// itself, and a ".." anywhere after the root is refused because it could lead back out.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    if (rootEnd != root.end()) return false;
    return std::none_of(pathAt, path.end(), [](const auto& part) { return part == ".."; });
}

// A Failure is a proper answer to a bad path and ends the check; any other exception escapes and
// stops the run.
void checkParsed(const Dos& dos, std::string_view path) {
    ParsedPath parsed;
    try {
        parsed = dos.parse(path);
    } catch (const Failure&) {
        return;
    }
    require(dos.driveExists(parsed.drive), "a parsed path is on a drive that exists");
    for (const std::string& name : parsed.components) {
        require(!name.empty() && name != "." && name != "..", "components are names");
        require(name.back() != '.', "trailing dots are dropped");
        require(name.find_first_of("\\/") == std::string::npos, "a component is one name");
    }
    // This parse stands outside the try on purpose of the check: the text of an accepted path must
    // itself be accepted. The sizes are compared before the loop indexes both lists, and case is
    // ignored.
    ParsedPath again = dos.parse(parsed.text());
    require(again.drive == parsed.drive && again.components.size() == parsed.components.size(),
            "a path's text parses back to it");
    for (std::size_t at = 0; at < parsed.components.size(); ++at)
        require(
            quorvex::upperCase(again.components[at]) == quorvex::upperCase(parsed.components[at]),
            "a path's text parses back to it");
}

// hostPath and stat are asked separately, each with its own catch, so that one failing does not
// hide the other's answer. Either both find the path or neither does; a stat that throws counts
// the same as one that returns nothing.
void checkResolved(const Dos& dos, std::string_view path) {
    std::filesystem::path host;
    bool resolved = true;
    try {
        host = dos.hostPath(path);
    } catch (const Failure&) {
        resolved = false;
    }
    std::optional<DirectoryEntry> entry;
    try {
        entry = dos.stat(path);
    } catch (const Failure&) {
    }
    require(resolved == entry.has_value(), "stat finds what resolves");
    // A path can resolve without a host path; there is then nothing on disk to test beyond the
    // agreement with stat.
    if (!resolved || host.empty()) return;
    const DriveConfig& drives = fixture().drives;
    int drive = dos.parse(path).drive;
    require(drives[drive] && isInside(host, drives[drive]->hostPath),
            "a path resolves inside its drive");
    // lstat looks at the link itself, so a link whose target is missing still counts as there,
    // where stat would fail.
    struct stat status {};
    require(lstat(host.c_str(), &status) == 0, "a resolved path is there");
}

void checkListing(const Dos& dos, std::string_view path) {
    std::vector<DirectoryEntry> entries;
    try {
        entries = dos.listDirectory(path);
    } catch (const Failure&) {
        return;
    }
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const std::string& name = entries[at].name;
        // The dot entries are not 8.3 names and take no part in the order, so they are left out
        // here and as the neighbour below.
        if (name == "." || name == "..") continue;
        require(isLegalShortName(name) && quorvex::upperCase(name) == name,
                "listed names are legal 8.3");
        // Strictly less between neighbours proves both claims at once: an equal pair fails as
        // surely as a swapped one.
        if (at > 0 && entries[at - 1].name != "." && entries[at - 1].name != "..")
            require(entries[at - 1].name < name, "listed names are unique and sorted");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // Made anew for each input, so a drive or directory changed to does not carry over to the next
    // one.
    Dos dos(fixture().drives, {"COMMAND.COM", "EDIT.COM"});
    // Where the path is typed from: a drive and a directory changed to first.
    try {
        // If the drive is refused, the directory text is never read, and the path taken below then
        // begins with it.
        dos.setCurrentDrive(static_cast<int>(input.choice(26)));
        dos.changeDirectory(input.textUntil('\n'));
    } catch (const Failure&) {
    }
    std::string_view path = input.rest();
    // Each check catches Failure for itself, so a path that does not parse still goes through the
    // other two.
    checkParsed(dos, path);
    checkResolved(dos, path);
    checkListing(dos, path);
    return 0;
}
