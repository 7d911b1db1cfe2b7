/*
 * Copies one file given two path strings, and words the failure of such a copy. Both paths are
 * split into directory and name, the directories are held, and copyOneFile does the rest.
 */
#include "machine/interpreter/file_transfer.h"

#include <memory>

#include "machine/dos/dos.h"
#include "machine/failure.h"
#include "machine/failure_text.h"

namespace quorvex::interpreter {

namespace {
struct Place {
    std::string directory;
    std::string name;
};

Place placeOf(const dos::Dos& dos, const std::string& path) {
    dos::ParsedPath parsed = dos.parse(path);
    // A path with no components, such as a bare root, has no last name to split off, and back() on
    // an empty list would be undefined.
    if (parsed.components.empty()) throw Failure(FailureCode::PathFileAccessError);
    Place place;
    place.name = std::move(parsed.components.back());
    parsed.components.pop_back();
    // Taken after the pop, so the text is that of the parent alone.
    place.directory = parsed.text();
    return place;
}
}  // namespace

CopyResult copyFileByPath(dos::Dos& dos, const std::string& from, const std::string& to,
                          DestinationFile destination, CopyProgress& progress, CopyWays& ways) {
    Place source = placeOf(dos, from), target = placeOf(dos, to);
    std::unique_ptr<dos::HeldDirectory> sourceDirectory = dos.holdDirectory(source.directory);
    std::optional<dos::DirectoryEntry> file =
        sourceDirectory->stat(source.name, dos::AttributeDetail::Host);
    // Checked before the target directory is held, so a missing source is reported ahead of a bad
    // destination.
    if (!file || file->attributes.directory) throw Failure(FailureCode::FileNotFound);
    std::unique_ptr<dos::HeldDirectory> targetDirectory = dos.holdDirectory(target.directory);
    // Holds references to these locals, which outlive the call.
    CopyEnds ends{*sourceDirectory, *file, *targetDirectory, target.name};
    return copyOneFile(ends, destination, progress, ways);
}

std::string copyFailureMessage(const dos::Dos& dos, FailureCode code, char driveLetter,
                               const std::string& from, const std::string& to) {
    if (code == FailureCode::DeviceFault) {
        try {
            std::optional<dos::DirectoryEntry> source = dos.stat(from);
            // With 500 bytes free, an 800-byte source gives the space message; an exact fit falls
            // through to the plain one.
            if (source && dos.diskSpace(dos.parse(to).drive).freeBytes < source->size)
                return "Insufficient disk space";
        } catch (const Failure&) {
            // The plain message, then.
        }
    }
    return failureMessage(code, driveLetter);
}

}  // namespace quorvex::interpreter
