// Find first and next (4Eh, 4Fh) and the DTA they fill (1Ah, 2Fh). The DTA's first 21 bytes
// hold where the search stands: 00h the drive, 01h-0Bh the pattern in FCB form, 0Ch the
// attributes asked for, 0Dh the next entry's number, 0Fh the directory's number.
#include <ctime>

#include "machine/dos/attribute_bits.h"
#include "machine/dos/kernel/dos_time.h"
#include "machine/dos/kernel/fcb_name.h"
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

namespace dta {
// Below 15h lies the search's own state, which findNextEntry reads back on the next call; from 15h
// on are the results for the program.
constexpr std::uint32_t Drive = 0x00, Pattern = 0x01, Asked = 0x0C, Next = 0x0D, Directory = 0x0F,
                        Attribute = 0x15, Time = 0x16, Date = 0x18, Size = 0x1A, Name = 0x1E;
}

constexpr std::uint8_t Special = dos_bits::Hidden | dos_bits::System | dos_bits::Directory;

// Ordinary files always; hidden, system and directories only when asked for.
bool wanted(std::uint8_t bits, std::uint8_t asked) {
    // Read-only and archive are not in Special, so they do not hide a file. A hidden file with
    // bits 22h leaves 02h when asked is 0 and is skipped; with asked 02h nothing is left and it is
    // taken.
    return (bits & Special & ~asked) == 0;
}

void putDate(KernelState& state, std::time_t when) {
    DosStamp stamp = dosStampOf(when);
    FarPointer at = state.dta;
    state.memory.write16(at.segment, at.offset + dta::Time, stamp.time);
    state.memory.write16(at.segment, at.offset + dta::Date, stamp.date);
}

void putFound(KernelState& state, std::uint8_t bits, std::time_t modified, std::uint64_t size,
              const std::string& name) {
    FarPointer at = state.dta;
    pc::AddressSpace& memory = state.memory;
    memory.write8(at.segment, at.offset + dta::Attribute, bits);
    putDate(state, modified);
    // The field has 32 bits, so a larger size is held at FFFFFFFFh; cut to its low bits, 5 GB
    // would read as 1 GB.
    memory.write32(pc::AddressSpace::linear(at.segment, at.offset + dta::Size),
                   static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFF)));
    // Eight characters, a dot and three more make 12, and the 13th byte is the NUL. The padding
    // also wipes what a longer name left behind.
    std::string field = name.substr(0, 12);
    field.resize(13, '\0');
    memory.writeBytes(at.segment, at.offset + dta::Name, field);
}

// Takes the next entry of the search the DTA holds; NoMoreFiles at its end.
void findNextEntry(KernelState& state, bool fresh) {
    FarPointer at = state.dta;
    pc::AddressSpace& memory = state.memory;
    std::uint8_t asked = memory.read8(at.segment, at.offset + dta::Asked);
    std::uint16_t next = memory.read16(at.segment, at.offset + dta::Next);
    std::uint16_t number = memory.read16(at.segment, at.offset + dta::Directory);
    std::string form = memory.readBytes(at.segment, at.offset + dta::Pattern, 11);
    std::string pattern = fcbFileName(form);
    // "." and ".." only for a pattern that takes any name.
    bool dotNames = form.starts_with("????????");
    if (state.searches.directory(number).empty()) throw DosFailure{DosError::NoMoreFiles};
    // A pattern with a blank extension comes back without a dot; adding it turns README into
    // "README.", with the extension stated as empty.
    if (pattern.find('.') == std::string::npos) pattern += ".";
    const std::vector<DirectoryEntry>& entries =
        state.searches.entries(state.dos(), number, pattern, fresh);
    while (next < entries.size()) {
        // The number moves on as the entry is taken, so the DTA records the one after it: if
        // entries 0 and 1 are passed over and 2 fits, 3 is stored.
        const DirectoryEntry& entry = entries[next++];
        auto bits = static_cast<std::uint8_t>(bitsOfAttributes(entry.attributes));
        if (!wanted(bits, asked) || (isDotName(entry.name) && !dotNames)) continue;
        memory.write16(at.segment, at.offset + dta::Next, next);
        putFound(state, bits, entry.modified, entry.attributes.directory ? 0 : entry.size,
                 entry.name);
        return;
    }
    // Storing the end makes a further call on an unchanged list stop at once.
    memory.write16(at.segment, at.offset + dta::Next, next);
    throw DosFailure{DosError::NoMoreFiles};
}

void findFirst(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.dx());
    Dos& dos = state.dos();
    ParsedPath parsed = dos.parse(path);
    // A bare root has no last component to serve as the pattern.
    if (parsed.components.empty()) throw DosFailure{DosError::NoMoreFiles};
    std::string pattern = parsed.components.back();
    parsed.components.pop_back();
    std::string directory = parsed.text();
    // Once its only component is taken off, the path is a root and needs its backslash.
    if (parsed.components.empty()) directory += "\\";
    auto asked = static_cast<std::uint8_t>(registers.cx());
    FarPointer at = state.dta;
    pc::AddressSpace& memory = state.memory;
    if (asked & dos_bits::VolumeLabel) {
        // The volume label alone, as a name of 11 characters without the dot.
        std::string label = dos.volumeLabel(parsed.drive);
        if (label.empty()) throw DosFailure{DosError::NoMoreFiles};
        // Clearing the 21 bytes of state leaves no earlier pattern or directory for a later find
        // next to continue.
        memory.writeBytes(at.segment, at.offset, std::string(0x15, '\0'));
        // A label beyond eight characters gets a dot after the eighth: WORKDISKS01 becomes
        // WORKDISK.S01, which fits the name field.
        std::string name = label.size() > 8 ? label.substr(0, 8) + "." + label.substr(8) : label;
        putFound(state, dos_bits::VolumeLabel, std::time(nullptr), 0, name);
        return;
    }
    // A root is let through without this test.
    if (!dos.stat(directory) && !parsed.components.empty())
        throw Failure(FailureCode::PathNotFound);
    // Drives count from 0 in the parsed path and from 1 in the DTA.
    memory.write8(at.segment, at.offset + dta::Drive, static_cast<std::uint8_t>(parsed.drive + 1));
    FcbParse form = parseFcbName(pattern, 0, FcbName{}, [](int) { return true; });
    memory.writeBytes(at.segment, at.offset + dta::Pattern, form.result.name);
    memory.write8(at.segment, at.offset + dta::Asked, asked);
    memory.write16(at.segment, at.offset + dta::Next, 0);
    // The path would not fit in the DTA's two bytes, so a number stands for it. These fields must
    // all be written before findNextEntry, which reads them back.
    memory.write16(at.segment, at.offset + dta::Directory,
                   state.searches.directoryNumber(directory));
    findNextEntry(state, true);
}

void findNext(KernelState& state, pc::Registers&) {
    findNextEntry(state, false);
}

void setDta(KernelState& state, pc::Registers& registers) {
    // Just the address is kept; later finds write through it, and moving it between find first and
    // find next changes which search goes on.
    state.dta = {registers.ds, registers.dx()};
}

void getDta(KernelState& state, pc::Registers& registers) {
    registers.es = state.dta.segment;
    registers.setBx(state.dta.offset);
}

}  // namespace

void addFindServices(ServiceTable& table) {
    table[0x1A] = setDta;
    table[0x2F] = getDta;
    table[0x4E] = findFirst;
    table[0x4F] = findNext;
}

}  // namespace quorvex::dos::kernel
