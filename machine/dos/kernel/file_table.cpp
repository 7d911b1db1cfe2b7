/*
 * Keeps open files in two layers: FileTable owns the entries and counts their references, while
 * HandleTable reads and writes the index bytes in the program's own memory. Neither updates the
 * other, so code that copies or clears a handle byte must pair it with addReference or release.
 * The last release closes the file.
 */
#include "machine/dos/kernel/file_table.h"

#include "machine/dos/kernel/psp.h"

namespace quorvex::dos::kernel {

std::uint8_t FileTable::add(std::unique_ptr<OpenEntry> entry) {
    entry->references = 1;
    // Emptied slots are reused before the vector grows, and entries in use keep their index.
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        if (!entries_[index]) {
            entries_[index] = std::move(entry);
            return static_cast<std::uint8_t>(index);
        }
    }
    if (entries_.size() >= MostEntries) throw DosFailure{DosError::TooManyOpenFiles};
    entries_.push_back(std::move(entry));
    return static_cast<std::uint8_t>(entries_.size() - 1);
}

OpenEntry* FileTable::find(std::uint8_t index) {
    return index < entries_.size() ? entries_[index].get() : nullptr;
}

void FileTable::addReference(std::uint8_t index) {
    if (OpenEntry* entry = find(index)) ++entry->references;
}

void FileTable::release(std::uint8_t index) {
    OpenEntry* entry = find(index);
    if (!entry || --entry->references > 0) return;
    // The entry leaves the table first, so the slot is free even if closing throws.
    std::unique_ptr<OpenEntry> closing = std::move(entries_[index]);
    if (closing->device != Device::File) return;
    // The pending time goes on after all writes, while the file is still open.
    if (closing->stamp) closing->file.setModified(*closing->stamp);
    closing->file.close();
}

HandleTable::HandleTable(pc::AddressSpace& memory, std::uint16_t psp)
    : memory_(memory),
      segment_(memory.read16(psp, psp::HandlePointer + 2)),
      offset_(memory.read16(psp, psp::HandlePointer)),
      size_(memory.read16(psp, psp::HandleCount)) {}

std::uint8_t HandleTable::entry(int handle) const {
    if (handle < 0 || handle >= size_) return FileTable::Unused;
    return memory_.read8(segment_, static_cast<std::uint32_t>(offset_ + handle));
}

void HandleTable::set(int handle, std::uint8_t entry) {
    if (handle >= 0 && handle < size_)
        memory_.write8(segment_, static_cast<std::uint32_t>(offset_ + handle), entry);
}

int HandleTable::freeHandle() const {
    for (int handle = 0; handle < size_; ++handle)
        if (entry(handle) == FileTable::Unused) return handle;
    throw DosFailure{DosError::TooManyOpenFiles};
}

}  // namespace quorvex::dos::kernel
