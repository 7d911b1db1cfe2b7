// Files by handle (3Ch-46h, 5Bh, 6Ch) and by name (41h, 43h, 56h, 57h). A program's files are
// written in place, as a stream, through the same DOS the shell uses, on every drive kind.
#include <cstdio>
#include <ctime>

#include "machine/dos/attribute_bits.h"
#include "machine/dos/kernel/dos_time.h"
#include "machine/dos/kernel/services.h"
#include "machine/dos/pattern.h"

namespace quorvex::dos::kernel {

namespace {

// Create's attributes: read-only, hidden, system and archive, as 43h sets them.
void setCreatedAttributes(Dos& dos, const std::string& path, std::uint16_t attributes) {
    // With neither the hidden (02h) nor the system (04h) bit there is nothing to do here.
    // Read-only is left out too, since openEntry sets it itself at a later point: CX=0003h hides
    // the file here and makes it read-only there.
    if ((attributes & 0x06) == 0) return;
    AttributeChange change;
    if (attributes & 0x02) change.hidden = true;
    if (attributes & 0x04) change.system = true;
    try {
        dos.setAttributes(path, change);
    } catch (const Failure&) {
        // A host that keeps no such attribute still has the file.
    }
}

// The low three bits of the access choose the mode, so 41h counts as 1. Write-only access also
// opens for Update, because OpenMode::Write is what create uses to replace a file; reading through
// such a handle is stopped by OpenEntry::reads() instead. Codes 3 to 7 throw InvalidAccess.
OpenMode openModeOf(std::uint8_t access) {
    switch (access & 7) {
        case 0:
            return OpenMode::Read;
        case 1:
        case 2:
            return OpenMode::Update;
        default:
            throw DosFailure{DosError::InvalidAccess};
    }
}

void refuseWildcards(std::string_view path) {
    if (hasWildcards(path)) throw Failure(FailureCode::FileNotFound);
}

// Shared by the open and create services. It builds the entry, opens or makes the file, and gives
// it to addHandle, which supplies the handle number. createAttributes counts just for the two
// modes that make a file.
int openEntry(KernelState& state, const std::string& path, OpenMode mode, std::uint8_t access,
              std::uint16_t createAttributes) {
    // A device name is settled before any path work, so mode and createAttributes have no effect
    // on it; the access byte is still kept.
    if (auto device = deviceNamed(path)) {
        device->mode = access;
        return addHandle(state, std::move(device));
    }
    refuseWildcards(path);
    Dos& dos = state.dos();
    auto entry = std::make_unique<OpenEntry>();
    entry->path = dos.parse(path).text();
    entry->drive = dos.parse(path).drive;
    // The whole access byte is kept, as reads() and writes() judge later calls by it and not by
    // the mode the host file was opened in.
    entry->mode = access;
    // The handle is taken before the file is made, so that a full table makes nothing.
    HandleTable handles(state.memory, state.currentPsp);
    handles.freeHandle();
    entry->file = dos.openFile(path, mode);
    if (mode == OpenMode::Write || mode == OpenMode::CreateNew) {
        // A file just made is closed, given its attributes and opened again for Update, so that
        // one handle can serve both reads and writes. Repeating the first mode would not do: Write
        // would replace the file again, and CreateNew would find it already there.
        entry->file.close();
        setCreatedAttributes(dos, entry->path, createAttributes);
        entry->file = dos.openFile(path, OpenMode::Update);
        // Read-only comes last, once the Update open is done, so that this open does not meet a
        // read-only file. The handle that made the file can thus still write to it.
        if (createAttributes & 0x01) dos.setReadOnly(entry->path, true);
    }
    return addHandle(state, std::move(entry));
}

// An existing file of that name is replaced. Access 2 gives a handle for which both reads() and
// writes() hold.
void create(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.dx(), DiskAccess::Writing);
    registers.setAx(
        static_cast<std::uint16_t>(openEntry(state, path, OpenMode::Write, 2, registers.cx())));
}

void createNew(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.dx(), DiskAccess::Writing);
    // A device name counts as a file that exists. Without this check openEntry would hand out a
    // handle to the device as if something had been created.
    if (deviceNamed(path)) throw DosFailure{DosError::FileExists};
    registers.setAx(
        static_cast<std::uint16_t>(openEntry(state, path, OpenMode::CreateNew, 2, registers.cx())));
}

void open(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.dx());
    std::uint8_t access = registers.al();
    // openModeOf runs before openEntry is entered, so a bad access code fails even when the name
    // is a device's.
    registers.setAx(
        static_cast<std::uint16_t>(openEntry(state, path, openModeOf(access), access, 0)));
}

// 6Ch: BX the mode, CX the attributes, DX what to do (bit 0 open an existing file, bit 1
// replace it, bit 4 create a missing one), DS:SI the name. CX tells what was done.
void extendedOpen(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.si(), DiskAccess::Writing);
    auto access = static_cast<std::uint8_t>(registers.bx());
    std::uint8_t action = registers.dl();
    Dos& dos = state.dos();
    // A device counts as existing, so the branch that creates never sees a device name.
    bool exists = deviceNamed(path) != nullptr || dos.stat(path).has_value();
    int handle = 0;
    std::uint16_t done = 0;
    if (exists) {
        if ((action & 0x03) == 0) throw DosFailure{DosError::FileExists};
        // Replacing needs bit 1 without bit 0; with both set the file is just opened. DL=12h
        // replaces an existing file (CX=3) or creates a missing one (CX=2), while DL=11h opens an
        // existing one unchanged (CX=1).
        if ((action & 0x03) == 0x02) {
            handle = openEntry(state, path, OpenMode::Write, access, registers.cx());
            done = 3;
        } else {
            handle = openEntry(state, path, openModeOf(access), access, 0);
            done = 1;
        }
    } else {
        if ((action & 0x10) == 0) throw Failure(FailureCode::FileNotFound);
        handle = openEntry(state, path, OpenMode::CreateNew, access, registers.cx());
        done = 2;
    }
    registers.setAx(static_cast<std::uint16_t>(handle));
    // CX holds the attributes until openEntry has used them, so the result goes in at the very
    // end. A call that throws leaves AX and CX as they were.
    registers.setCx(done);
}

void close(KernelState& state, pc::Registers& registers) {
    int handle = registers.bx();
    // Called for its check of the handle; the entry itself is not needed here.
    entryOf(state, handle);
    HandleTable handles(state.memory, state.currentPsp);
    std::uint8_t index = handles.entry(handle);
    // The index was read above because this line wipes it. The handle is freed before the release,
    // which can throw when the file fails to close; the program is then not left with a handle to
    // an entry that is gone.
    handles.set(handle, FileTable::Unused);
    state.files.release(index);
}

void read(KernelState& state, pc::Registers& registers) {
    OpenEntry& entry = entryOf(state, registers.bx());
    // The check is on the entry's access, since a write-only handle has a host file that could be
    // read.
    if (!entry.reads()) throw DosFailure{DosError::AccessDenied};
    state.access = DiskAccess::Reading;
    std::string bytes = readEntry(state, entry, registers.cx());
    state.memory.writeBytes(registers.ds, registers.dx(), bytes);
    // AX reports the bytes obtained, which may be fewer than CX asked for.
    registers.setAx(static_cast<std::uint16_t>(bytes.size()));
}

void write(KernelState& state, pc::Registers& registers) {
    OpenEntry& entry = entryOf(state, registers.bx());
    if (!entry.writes()) throw DosFailure{DosError::AccessDenied};
    state.access = DiskAccess::Writing;
    if (registers.cx() == 0) {
        // A write of nothing ends the file where the handle stands.
        if (entry.device == Device::File) {
            // With the handle at 100 in a file of 300 bytes, the file is left with 100. A device
            // takes the same call as a success that does nothing.
            entry.file.truncate(entry.file.position());
            entry.written = true;
        }
        registers.setAx(0);
        return;
    }
    writeEntry(state, entry, state.memory.readBytes(registers.ds, registers.dx(), registers.cx()));
    registers.setAx(registers.cx());
}

void remove(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.dx(), DiskAccess::Writing);
    refuseWildcards(path);
    Dos& dos = state.dos();
    std::optional<DirectoryEntry> found = dos.stat(path);
    if (!found) throw Failure(FailureCode::FileNotFound);
    // Directories and read-only files are turned away before removeTree, which would otherwise be
    // handed a directory to remove with its contents.
    if (found->attributes.directory || found->attributes.readOnly)
        throw DosFailure{DosError::AccessDenied};
    // removeTree returns its failure as a value, so it has to be turned into a throw for the
    // caller to see it.
    if (std::optional<RemovalStop> stop = dos.removeTree(path, TreeTop::Removed, [] {}))
        throw Failure(stop->failure);
}

void seek(KernelState& state, pc::Registers& registers) {
    OpenEntry& entry = entryOf(state, registers.bx());
    std::uint8_t origin = registers.al();
    if (origin > 2) throw DosFailure{DosError::InvalidFunction};
    // CX:DX is one signed 32-bit offset. CX=FFFFh, DX=FFF6h gives -10, which from the end (AL=2)
    // of a 100-byte file leads to position 90.
    auto offset = static_cast<std::int32_t>((std::uint32_t{registers.cx()} << 16) | registers.dx());
    std::uint64_t position = 0;
    if (entry.device == Device::File) {
        std::int64_t base = origin == 0   ? 0
                            : origin == 1 ? static_cast<std::int64_t>(entry.file.position())
                                          : static_cast<std::int64_t>(entry.file.size());
        std::int64_t target = base + offset;
        // The sum is made in 64 bits, so a large base plus the offset does not wrap. A target
        // before the start is refused ahead of file.seek, which leaves the position where it was.
        if (target < 0) throw DosFailure{DosError::SeekError};
        position = entry.file.seek(target);
    }
    // The new position goes back as DX:AX: 12345h gives DX=0001h and AX=2345h. A device reports 0.
    registers.setAx(static_cast<std::uint16_t>(position));
    registers.setDx(static_cast<std::uint16_t>(position >> 16));
}

void attributes(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.dx());
    Dos& dos = state.dos();
    std::optional<DirectoryEntry> found = dos.stat(path);
    if (!found) throw Failure(FailureCode::FileNotFound);
    if (registers.al() == 0x00) {
        registers.setCx(static_cast<std::uint16_t>(bitsOfAttributes(found->attributes)));
        registers.setAx(registers.cx());
        return;
    }
    if (registers.al() != 0x01) throw DosFailure{DosError::InvalidFunction};
    std::uint16_t bits = registers.cx();
    // Bits 08h and 10h mark a volume label and a directory, which cannot be given to a file this
    // way.
    if (bits & 0x18) throw DosFailure{DosError::AccessDenied};
    AttributeChange change;
    // All four attributes are stated, on or off, so a clear bit removes the attribute: CX=0021h
    // sets read-only and archive and clears hidden and system.
    change.readOnly = (bits & 0x01) != 0;
    change.hidden = (bits & 0x02) != 0;
    change.system = (bits & 0x04) != 0;
    change.archive = (bits & 0x20) != 0;
    try {
        dos.setAttributes(path, change);
    } catch (const Failure& failure) {
        // A host that cannot keep the attribute there refuses it as DOS refuses any access.
        if (failure.code() == FailureCode::IllegalFunctionCall)
            throw DosFailure{DosError::AccessDenied};
        throw;
    }
}

// The new handle receives the same index byte, so both name one OpenEntry and share its file
// position, access and pending time stamp.
void duplicate(KernelState& state, pc::Registers& registers) {
    entryOf(state, registers.bx());
    HandleTable handles(state.memory, state.currentPsp);
    std::uint8_t index = handles.entry(registers.bx());
    // A free handle is found before the reference is added; a full table throws here with the
    // count still correct.
    int handle = handles.freeHandle();
    state.files.addReference(index);
    handles.set(handle, index);
    registers.setAx(static_cast<std::uint16_t>(handle));
}

void forceDuplicate(KernelState& state, pc::Registers& registers) {
    entryOf(state, registers.bx());
    HandleTable handles(state.memory, state.currentPsp);
    int target = registers.cx();
    // HandleTable::set ignores a handle outside the table, so without this check a reference would
    // be added that no handle holds.
    if (target >= handles.size()) throw DosFailure{DosError::InvalidHandle};
    std::uint8_t index = handles.entry(registers.bx());
    if (target == registers.bx()) return;
    std::uint8_t old = handles.entry(target);
    state.files.addReference(index);
    handles.set(target, index);
    // The target's former entry is released last, as closing it may throw; by then the target
    // already names the new entry and the counts agree.
    if (old != FileTable::Unused) state.files.release(old);
}

void renameFile(KernelState& state, pc::Registers& registers) {
    std::string from = pathAt(state, registers.ds, registers.dx(), DiskAccess::Writing);
    // The new name is read as it stands from ES:DI, up to its NUL and within 128 characters.
    std::string to = state.memory.readString(registers.es, registers.di(), '\0', 128);
    if (hasWildcards(from) || hasWildcards(to)) throw Failure(FailureCode::PathNotFound);
    try {
        state.dos().rename(from, to);
    } catch (const Failure& failure) {
        // DOS refuses a name in use as it refuses any access.
        if (failure.code() == FailureCode::FileAlreadyExists)
            throw DosFailure{DosError::AccessDenied};
        throw;
    }
}

void fileTime(KernelState& state, pc::Registers& registers) {
    OpenEntry& entry = entryOf(state, registers.bx());
    if (registers.al() == 0x00) {
        std::time_t when = std::time(nullptr);
        if (entry.device == Device::File)
            when = entry.stamp ? entry.stamp->tv_sec : entry.file.modified().tv_sec;
        DosStamp stamp = dosStampOf(when);
        registers.setCx(stamp.time);
        registers.setDx(stamp.date);
        return;
    }
    if (registers.al() != 0x01) throw DosFailure{DosError::InvalidFunction};
    if (entry.device != Device::File) return;
    // The time is just noted here; FileTable::release puts it on the file when the last handle
    // closes, after the writes made in between. DX holds the date and CX the time.
    entry.stamp = std::timespec{timeOfDosStamp({registers.dx(), registers.cx()}), 0};
}

// 5Ah: DS:DX a directory ending in "\\", where a new file of a name of its own is made; the
// name is put after the directory.
void createTemporary(KernelState& state, pc::Registers& registers) {
    std::string directory = pathAt(state, registers.ds, registers.dx(), DiskAccess::Writing);
    // An empty name and a bare drive such as "C:" stay as they are, for a backslash would turn the
    // current directory into the root.
    if (!directory.empty() && !directory.ends_with('\\') && !directory.ends_with(':'))
        directory += '\\';
    auto seed =
        static_cast<std::uint32_t>(std::time(nullptr)) ^ (std::uint32_t{registers.ds} << 16);
    for (std::uint32_t attempt = 0; attempt < 1000; ++attempt) {
        char name[9];
        // The multiplier is odd, so the 1000 attempts give 1000 different names modulo 2^32. From
        // a seed of 0 the first two are 00000000 and 9E3779B1; eight digits and the NUL fill the
        // buffer exactly.
        std::snprintf(name, sizeof name, "%08X", (seed + attempt * 2654435761u) & 0xFFFFFFFF);
        try {
            // CreateNew itself detects a name in use, and that failure alone leads to another
            // attempt.
            int handle = openEntry(state, directory + name, OpenMode::CreateNew, 2, registers.cx());
            // The program's string grows in place by eight characters, or nine with an added
            // backslash, so its buffer must have that room.
            state.memory.writeBytes(registers.ds, registers.dx(), directory + name + '\0');
            registers.setAx(static_cast<std::uint16_t>(handle));
            return;
        } catch (const Failure& failure) {
            if (failure.code() != FailureCode::FileAlreadyExists) throw;
        }
    }
    throw DosFailure{DosError::FileExists};
}

// 5Ch: one program at a time has the files; locking a region always succeeds.
void lockRegion(KernelState& state, pc::Registers& registers) {
    if (registers.al() > 1) throw DosFailure{DosError::InvalidFunction};
    entryOf(state, registers.bx());
}

// 68h, 6Ah: what was written reaches the disk.
void commit(KernelState& state, pc::Registers& registers) {
    OpenEntry& entry = entryOf(state, registers.bx());
    // A device, or a handle without write access, has nothing to send to disk and the call simply
    // succeeds.
    if (entry.device == Device::File && entry.writes()) entry.file.sync();
}

// 67h: a handle table of BX handles, in a block of the program's own beyond 20.
void setHandleCount(KernelState& state, pc::Registers& registers) {
    pc::AddressSpace& memory = state.memory;
    std::uint16_t psp = state.currentPsp;
    int wanted = registers.bx();
    HandleTable handles(memory, psp);
    // The table is not made smaller: a count that already fits succeeds and changes nothing.
    if (wanted <= handles.size()) return;
    if (wanted > 255) throw DosFailure{DosError::TooManyOpenFiles};
    // One byte per handle, rounded up to 16-byte paragraphs: 40 handles take 3. Allocation comes
    // before any change to the PSP, so its failure leaves the old table in use.
    std::uint16_t block = state.arena.allocate(static_cast<std::uint16_t>((wanted + 15) / 16), psp);
    // Filled with FFh, so the added handles start out free.
    std::string table(static_cast<std::size_t>(wanted), static_cast<char>(FileTable::Unused));
    for (int handle = 0; handle < handles.size(); ++handle)
        table[static_cast<std::size_t>(handle)] = static_cast<char>(handles.entry(handle));
    memory.writeBytes(block, 0, table);
    // The PSP is changed after the new table is complete. Any HandleTable built earlier keeps the
    // old address and size, and must be built anew to see this one.
    memory.write16(psp, psp::HandleCount, static_cast<std::uint16_t>(wanted));
    writeFarPointer(memory, psp, psp::HandlePointer, {block, 0});
}

}  // namespace

// The index is the DOS function number. Functions 68h and 6Ah share one handler.
void addFileServices(ServiceTable& table) {
    table[0x3C] = create;
    table[0x3D] = open;
    table[0x3E] = close;
    table[0x3F] = read;
    table[0x40] = write;
    table[0x41] = remove;
    table[0x42] = seek;
    table[0x43] = attributes;
    table[0x44] = deviceControl;
    table[0x45] = duplicate;
    table[0x46] = forceDuplicate;
    table[0x56] = renameFile;
    table[0x57] = fileTime;
    table[0x5A] = createTemporary;
    table[0x5B] = createNew;
    table[0x5C] = lockRegion;
    table[0x67] = setHandleCount;
    table[0x68] = commit;
    table[0x6A] = commit;
    table[0x6C] = extendedOpen;
}

}  // namespace quorvex::dos::kernel
