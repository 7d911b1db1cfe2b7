// An image drive's volume label: the root's label entry, and the boot sector's field kept in
// step with it, as DOS keeps them.
#include <ctime>

#include "machine/dos/fat/image_drive.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

void ImageDrive::setLabel(const std::string& label) {
    Operation operation(*this);
    FatVolume& mounted = volume();
    if (!mounted.image().writable()) throw Failure(FailureCode::PermissionDenied);
    std::string field = label.empty() ? "NO NAME" : label.substr(0, 11);
    field.resize(11, ' ');
    DirectoryListing root = listing(RootDirectory);
    if (label.empty() && root.label) {
        eraseSlots(root, *root.label);
    } else if (!label.empty()) {
        ShortEntry entry;
        std::size_t slot = 0;
        if (root.label) {
            entry = root.label->entry;
            slot = root.label->slot;
        } else {
            slot = makeRoom(root, 1);
            entry.attributes = dos_bits::VolumeLabel;
        }
        std::copy(field.begin(), field.end(), entry.name.begin());
        DosStamp stamp = dosOfTime(std::time(nullptr));
        entry.modifiedDate = stamp.date;
        entry.modifiedTime = stamp.time;
        writeListingSlots(root, slot, encodeEntry(entry));
    }
    mounted.writeBootLabel(field);
    finishChange();
}

}  // namespace quorvex::dos::fat
