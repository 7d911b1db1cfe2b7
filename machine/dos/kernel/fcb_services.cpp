// The FCB file services old programs use (0Fh-17h, 21h-24h, 27h, 28h). A file control block
// names a file of the current directory of a drive; an open one keeps its place in records,
// and its entry of DOS's open files in its reserved bytes. An extended FCB (FFh first) adds
// the attributes of a search.
#include <algorithm>
#include <ctime>

#include "machine/dos/attribute_bits.h"
#include "machine/dos/kernel/dos_time.h"
#include "machine/dos/kernel/fcb_name.h"
#include "machine/dos/kernel/services.h"
#include "machine/dos/pattern.h"

namespace quorvex::dos::kernel {

namespace {

namespace fcb {
// Offsets from the drive byte of a plain FCB. NewName lies over Size because a rename uses the
// block in another layout, with the second name at 11h. Entry, Mark, SearchNext and
// SearchDirectory lie in the reserved bytes and hold this kernel's own data between calls.
constexpr std::uint32_t Drive = 0x00, Name = 0x01, Block = 0x0C, RecordSize = 0x0E, Size = 0x10,
                        Date = 0x14, Time = 0x16, Entry = 0x18, Mark = 0x19, SearchNext = 0x1A,
                        SearchDirectory = 0x1C, Record = 0x20, Random = 0x21, NewName = 0x11;
// Stands in the Mark byte while the FCB is open, so that openEntryOf does not take a block that
// was never opened for an open one.
constexpr std::uint8_t OpenMark = 0xA5;
}  // namespace fcb

constexpr std::uint8_t Done = 0x00;
constexpr std::uint8_t Failed = 0xFF;

// The FCB a call names (DS:DX), past an extended FCB's header.
struct Block {
    // The place of the plain FCB itself, so the offsets above can be added without asking whether
    // a header came before it.
    std::uint16_t segment;
    std::uint32_t offset;
    std::uint8_t attributes;  // an extended FCB's; 0 otherwise
    bool extended;
};

Block blockOf(KernelState& state, const pc::Registers& registers) {
    std::uint16_t segment = registers.ds;
    std::uint32_t offset = registers.dx();
    // FFh cannot be a drive number, so it tells an extended FCB. Its header is seven bytes long
    // with the attributes in the last: for an FCB at DS:0100 they are at 0106 and the drive byte
    // is at 0107.
    if (state.memory.read8(segment, offset) == 0xFF)
        return {segment, offset + 7, state.memory.read8(segment, offset + 6), true};
    return {segment, offset, 0, false};
}

// Gives a drive counted from 0, while the byte in the FCB counts from 1 and uses 0 for the current
// drive. Whether the drive exists is not checked here.
int driveOf(KernelState& state, const Block& block) {
    std::uint8_t drive = state.memory.read8(block.segment, block.offset + fcb::Drive);
    return drive == 0 ? state.dos().currentDrive() : drive - 1;
}

// The path has a drive but no backslash, as in "C:README.TXT", so it names a file in that drive's
// current directory. The drive is also noted in the state as the one being accessed.
std::string pathOf(KernelState& state, const Block& block, std::string_view name) {
    int drive = driveOf(state, block);
    state.accessDrive = drive;
    return std::string(1, static_cast<char>('A' + drive)) + ":" + std::string(name);
}

std::string nameOf(KernelState& state, const Block& block, std::uint32_t at = fcb::Name) {
    return fcbFileName(state.memory.readBytes(block.segment, block.offset + at, 11));
}

// A size left at 0 counts as 128, which also keeps the divisions by the record size from dividing
// by zero.
std::uint16_t recordSize(KernelState& state, const Block& block) {
    std::uint16_t size = state.memory.read16(block.segment, block.offset + fcb::RecordSize);
    return size == 0 ? 128 : size;
}

// Finds the open file behind an FCB. The mark must be there, the index must still lead to an
// entry, and that entry must be a file; otherwise it throws InvalidHandle. The returned entry
// belongs to the table of open files.
OpenEntry& openEntryOf(KernelState& state, const Block& block) {
    if (state.memory.read8(block.segment, block.offset + fcb::Mark) == fcb::OpenMark) {
        OpenEntry* entry =
            state.files.find(state.memory.read8(block.segment, block.offset + fcb::Entry));
        if (entry && entry->device == Device::File) {
            state.accessDrive = entry->drive;
            return *entry;
        }
    }
    throw DosFailure{DosError::InvalidHandle};
}

void putStamp(KernelState& state, const Block& block, std::time_t when) {
    DosStamp stamp = dosStampOf(when);
    state.memory.write16(block.segment, block.offset + fcb::Date, stamp.date);
    state.memory.write16(block.segment, block.offset + fcb::Time, stamp.time);
}

// Opens (or with `mode` Write, creates) the FCB's file and fills its fields.
void openBlock(KernelState& state, const Block& block, OpenMode mode) {
    std::string path = pathOf(state, block, nameOf(state, block));
    // An open FCB stands for one file, so a name with "?" in it is answered as not found.
    if (hasWildcards(path)) throw Failure(FailureCode::FileNotFound);
    Dos& dos = state.dos();
    auto entry = std::make_unique<OpenEntry>();
    entry->path = dos.parse(path).text();
    entry->drive = driveOf(state, block);
    // Creating is done by an open for writing that is closed at once. The file is then opened
    // again for update, so that the program can read back what it writes.
    if (mode == OpenMode::Write) {
        dos.openFile(path, OpenMode::Write).close();
        mode = OpenMode::Update;
    }
    try {
        entry->file = dos.openFile(path, mode);
        entry->mode = 2;
    } catch (const Failure& failure) {
        // Only a refusal of access leads to the second try, for reading alone; any other failure
        // ends the open. The modes are DOS's access codes, 2 for reading and writing and 0 for
        // reading.
        if (failure.code() != FailureCode::PathFileAccessError) throw;
        entry->file = dos.openFile(path, OpenMode::Read);  // a read-only file
        entry->mode = 0;
    }
    // Size and time are read before the entry is moved into the table, as `entry` is null
    // afterwards.
    std::uint64_t size = entry->file.size();
    std::time_t modified = entry->file.modified().tv_sec;
    std::uint8_t index = state.files.add(std::move(entry));
    pc::AddressSpace& memory = state.memory;
    // A drive byte of 0 is replaced by the real number, so that the FCB keeps its drive when the
    // program selects another: with C: current it becomes 3. Nothing in the FCB is changed before
    // this point, so a failed open leaves it as it was.
    memory.write8(block.segment, block.offset + fcb::Drive,
                  static_cast<std::uint8_t>(driveOf(state, block) + 1));
    memory.write16(block.segment, block.offset + fcb::Block, 0);
    // Set at each open, so a program that wants another record size has to store it after the open
    // and not before.
    memory.write16(block.segment, block.offset + fcb::RecordSize, 128);
    memory.write32(pc::AddressSpace::linear(block.segment, block.offset + fcb::Size),
                   static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFF)));
    putStamp(state, block, modified);
    memory.write8(block.segment, block.offset + fcb::Entry, index);
    memory.write8(block.segment, block.offset + fcb::Mark, fcb::OpenMark);
}

// Runs `work`, answering AL 00h when it succeeds and FFh when it fails.
template <typename Work>
void answer(KernelState& state, pc::Registers& registers, Work work) {
    try {
        work();
        registers.setAl(Done);
    } catch (const Failure& failure) {
        // Passed on and not turned into FFh, so the caller of the service deals with a drive that
        // is not ready.
        if (failure.code() == FailureCode::DiskNotReady) throw;
        // AL says only that the call failed; the reason is kept here.
        state.lastError = dosErrorOf(failure.code());
        registers.setAl(Failed);
    } catch (const DosFailure& failure) {
        state.lastError = failure.error;
        registers.setAl(Failed);
    }
}

void openFcb(KernelState& state, pc::Registers& registers) {
    answer(state, registers,
           [&] { openBlock(state, blockOf(state, registers), OpenMode::Update); });
}

void createFcb(KernelState& state, pc::Registers& registers) {
    answer(state, registers, [&] { openBlock(state, blockOf(state, registers), OpenMode::Write); });
}

// Closing needs an open FCB, so openEntryOf is called for its check alone. Only the mark is
// cleared, which leaves the index readable for the release on the next line and makes a second
// close of the same FCB fail.
void closeFcb(KernelState& state, pc::Registers& registers) {
    answer(state, registers, [&] {
        Block block = blockOf(state, registers);
        openEntryOf(state, block);
        state.memory.write8(block.segment, block.offset + fcb::Mark, 0);
        state.files.release(state.memory.read8(block.segment, block.offset + fcb::Entry));
    });
}

std::uint32_t randomRecord(KernelState& state, const Block& block) {
    std::uint32_t record =
        state.memory.read32(pc::AddressSpace::linear(block.segment, block.offset + fcb::Random));
    // From 64 bytes a record, the number has only three bytes and the fourth is ignored. With
    // 41000005h in the field, records of 128 bytes give record 5, while records of 32 bytes use
    // all four bytes.
    return recordSize(state, block) >= 64 ? record & 0xFFFFFF : record;
}

// The sequential place is kept as a block of 128 records and a record within it: block 2, record 5
// is record 261.
std::uint32_t currentRecord(KernelState& state, const Block& block) {
    return std::uint32_t{state.memory.read16(block.segment, block.offset + fcb::Block)} * 128 +
           state.memory.read8(block.segment, block.offset + fcb::Record);
}

// The reverse of currentRecord: 261 is stored as block 2 and record 5.
void setCurrentRecord(KernelState& state, const Block& block, std::uint32_t record) {
    state.memory.write16(block.segment, block.offset + fcb::Block,
                         static_cast<std::uint16_t>(record / 128));
    state.memory.write8(block.segment, block.offset + fcb::Record,
                        static_cast<std::uint8_t>(record % 128));
}

void setRandomRecord(KernelState& state, const Block& block, std::uint32_t record) {
    state.memory.write32(pc::AddressSpace::linear(block.segment, block.offset + fcb::Random),
                         record);
}

// Reads `count` records from `record` into the DTA: AL 00h all read, 01h none (the end),
// 03h the last one short (padded with zeros). The records read come back in `count`.
std::uint8_t readRecords(KernelState& state, const Block& block, std::uint32_t record,
                         std::uint16_t& count) {
    OpenEntry& entry = openEntryOf(state, block);
    std::uint16_t size = recordSize(state, block);
    // Multiplied in 64 bits, since a record number of 32 bits times its size may pass 4 GB.
    entry.file.seek(static_cast<std::int64_t>(std::uint64_t{record} * size));
    std::string bytes = entry.file.read(std::size_t{count} * size);
    std::uint16_t whole = static_cast<std::uint16_t>(bytes.size() / size);
    bool partial = bytes.size() % size != 0;
    // With 300 bytes left, a request for 4 records of 128 gets 2 whole ones and 44 bytes over. The
    // data is filled up to 384 bytes, `count` becomes 3 and the status is 03h.
    if (partial) bytes.resize((whole + 1u) * size, '\0');
    state.memory.writeBytes(state.dta.segment, state.dta.offset, bytes);
    count = static_cast<std::uint16_t>(whole + (partial ? 1 : 0));
    if (partial) return 0x03;
    return bytes.empty() ? 0x01 : 0x00;
}

std::uint8_t writeRecords(KernelState& state, const Block& block, std::uint32_t record,
                          std::uint16_t count) {
    OpenEntry& entry = openEntryOf(state, block);
    // The entry may have been opened for reading only when the file refused more, so this is
    // checked before anything is written or cut.
    if (!entry.writes()) throw DosFailure{DosError::AccessDenied};
    std::uint16_t size = recordSize(state, block);
    std::uint64_t at = std::uint64_t{record} * size;
    // Writing no records sets the file's length to the start of the given record: record 10 of 128
    // bytes makes it 1,280 bytes. The DTA is not read then.
    if (count == 0) {
        entry.file.truncate(at);
    } else {
        entry.file.seek(static_cast<std::int64_t>(at));
        entry.file.write(
            state.memory.readBytes(state.dta.segment, state.dta.offset, std::size_t{count} * size));
    }
    entry.written = true;
    // Keeps the size in the FCB in step with the file after a write, held to what 32 bits can
    // tell.
    state.memory.write32(
        pc::AddressSpace::linear(block.segment, block.offset + fcb::Size),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.file.size(), 0xFFFFFFFF)));
    return 0x00;
}

// A service of records that answers its own AL; a failure of the file is AL 01h.
template <typename Work>
void records(KernelState& state, pc::Registers& registers, Work work) {
    try {
        registers.setAl(work(blockOf(state, registers)));
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::DiskNotReady) throw;
        state.lastError = dosErrorOf(failure.code());
        // The same 01h that a read gives at the end of the file; a failure differs by the code
        // left in lastError.
        registers.setAl(0x01);
    } catch (const DosFailure& failure) {
        state.lastError = failure.error;
        registers.setAl(0x01);
    }
}

// The place moves by the records delivered: a short last record counts as one, and at the end of
// the file `count` comes back as 0, so the place stays.
void sequentialRead(KernelState& state, pc::Registers& registers) {
    records(state, registers, [&](const Block& block) {
        std::uint32_t record = currentRecord(state, block);
        std::uint16_t count = 1;
        std::uint8_t status = readRecords(state, block, record, count);
        setCurrentRecord(state, block, record + count);
        return status;
    });
}

// The place moves on only after the write, so a write that throws leaves it at the same record for
// another try.
void sequentialWrite(KernelState& state, pc::Registers& registers) {
    records(state, registers, [&](const Block& block) {
        std::uint32_t record = currentRecord(state, block);
        std::uint8_t status = writeRecords(state, block, record, 1);
        setCurrentRecord(state, block, record + 1);
        return status;
    });
}

// The sequential place is set to the record read and not to the one after it, so a sequential read
// that follows gets the same record again. The random field is left alone, and the program changes
// it for the next call.
void randomRead(KernelState& state, pc::Registers& registers) {
    records(state, registers, [&](const Block& block) {
        std::uint32_t record = randomRecord(state, block);
        setCurrentRecord(state, block, record);
        std::uint16_t count = 1;
        return readRecords(state, block, record, count);
    });
}

// Like randomRead, it moves the sequential place to the record before the transfer, so the place
// changes even when the write fails.
void randomWrite(KernelState& state, pc::Registers& registers) {
    records(state, registers, [&](const Block& block) {
        std::uint32_t record = randomRecord(state, block);
        setCurrentRecord(state, block, record);
        return writeRecords(state, block, record, 1);
    });
}

// readRecords puts the number of records delivered into `count`, and both places move on by that
// number: 4 asked from record 10 with 3 delivered leaves them at 13, with CX 3.
void blockRead(KernelState& state, pc::Registers& registers) {
    std::uint16_t count = registers.cx();
    records(state, registers, [&](const Block& block) {
        std::uint32_t record = randomRecord(state, block);
        std::uint8_t status = readRecords(state, block, record, count);
        setRandomRecord(state, block, record + count);
        setCurrentRecord(state, block, record + count);
        return status;
    });
    registers.setCx(count);
}

// A CX of 0 goes through to writeRecords, which sets the file's length; both places then stay at
// the given record.
void blockWrite(KernelState& state, pc::Registers& registers) {
    std::uint16_t count = registers.cx();
    records(state, registers, [&](const Block& block) {
        std::uint32_t record = randomRecord(state, block);
        std::uint8_t status = writeRecords(state, block, record, count);
        setRandomRecord(state, block, record + count);
        setCurrentRecord(state, block, record + count);
        return status;
    });
}

// Works from the directory, so the FCB need not be open. The size is counted in records, rounded
// up, and put in the random field: 300 bytes in records of 128 give (300 + 127) / 128 = 3. The
// program has to set the record size before the call, as 0 counts as 128.
void fileSize(KernelState& state, pc::Registers& registers) {
    answer(state, registers, [&] {
        Block block = blockOf(state, registers);
        std::optional<DirectoryEntry> found =
            state.dos().stat(pathOf(state, block, nameOf(state, block)));
        if (!found || found->attributes.directory) throw Failure(FailureCode::FileNotFound);
        std::uint16_t size = recordSize(state, block);
        setRandomRecord(state, block, static_cast<std::uint32_t>((found->size + size - 1) / size));
    });
}

// Copies the sequential place into the random field, as a start for random or block calls. It
// neither touches AL nor needs an open FCB.
void setRandom(KernelState& state, pc::Registers& registers) {
    Block block = blockOf(state, registers);
    setRandomRecord(state, block, currentRecord(state, block));
}

void deleteFcb(KernelState& state, pc::Registers& registers) {
    answer(state, registers, [&] {
        Block block = blockOf(state, registers);
        state.dos().deleteFiles(pathOf(state, block, nameOf(state, block)));
    });
}

// The new name of a rename: "?" keeps the old name's character there.
std::string renamedTo(const std::string& oldForm, const std::string& newForm) {
    std::string result = newForm;
    for (std::size_t index = 0; index < 11; ++index)
        if (result[index] == '?') result[index] = oldForm[index];
    return result;
}

void renameFcb(KernelState& state, pc::Registers& registers) {
    answer(state, registers, [&] {
        Block block = blockOf(state, registers);
        std::string pattern = pathOf(state, block, nameOf(state, block));
        std::string newForm =
            state.memory.readBytes(block.segment, block.offset + fcb::NewName, 11);
        // The drive letter and its colon, so both names of each rename lie in that drive's current
        // directory.
        std::string directory = pattern.substr(0, 2);
        Dos& dos = state.dos();
        int renamed = 0;
        for (const DirectoryEntry& entry :
             dos.listDirectory(directory, ListOptions{nameOf(state, block)})) {
            if (isDotName(entry.name) || entry.attributes.directory) continue;
            // The name found is brought into the padded form first, since a "?" in the new name
            // stands for a position in the eleven characters and not in "NAME.EXT".
            std::string to = fcbFileName(renamedTo(fcbNameOf(entry.name), newForm));
            // When one rename throws, the loop ends and the call answers FFh, but the files
            // renamed before it keep their new names.
            dos.rename(directory + entry.name, directory + to);
            ++renamed;
        }
        // Directories and dot names are passed over without being counted, so a pattern that
        // matches nothing else ends here.
        if (renamed == 0) throw Failure(FailureCode::FileNotFound);
    });
}

// 11h/12h: the next match of the FCB's name, as an unopened FCB at the DTA (behind an
// extended header when the search's FCB had one) with the directory entry's fields.
void findFcb(KernelState& state, pc::Registers& registers, bool first) {
    answer(state, registers, [&] {
        Block block = blockOf(state, registers);
        pc::AddressSpace& memory = state.memory;
        std::string directory = pathOf(state, block, "");
        // The search's place lives in the FCB: the index of the next entry, and a number that
        // stands for the directory's path. A program must therefore hand the same FCB, with its
        // reserved bytes unchanged, to each find-next.
        if (first) {
            memory.write16(block.segment, block.offset + fcb::SearchNext, 0);
            memory.write16(block.segment, block.offset + fcb::SearchDirectory,
                           state.searches.directoryNumber(directory));
        }
        std::uint16_t next = memory.read16(block.segment, block.offset + fcb::SearchNext);
        std::string pattern = nameOf(state, block);
        // fcbFileName leaves the dot out when the extension is blank; it is put back here, so
        // "README" is searched for as "README.".
        if (pattern.find('.') == std::string::npos) pattern += ".";
        const std::vector<DirectoryEntry>& entries = state.searches.entries(
            state.dos(), memory.read16(block.segment, block.offset + fcb::SearchDirectory), pattern,
            first);
        std::uint8_t special = dos_bits::Hidden | dos_bits::System | dos_bits::Directory;
        while (next < entries.size()) {
            const DirectoryEntry& entry = entries[next++];
            auto bits = static_cast<std::uint8_t>(bitsOfAttributes(entry.attributes));
            // Hidden files, system files and directories are given only when the FCB's attributes
            // ask for them. Asking for hidden ones gives plain files as well, but still no
            // directories; a plain FCB has attributes 0 and gets none of the three kinds.
            if ((bits & special & ~block.attributes) != 0 || isDotName(entry.name)) continue;
            // `next` was already moved past this entry, so the following call goes on behind it.
            memory.write16(block.segment, block.offset + fcb::SearchNext, next);
            std::uint32_t at = state.dta.offset;
            if (block.extended) {
                // The length is given because the zeros would otherwise end the string after its
                // first byte.
                memory.writeBytes(state.dta.segment, at, std::string("\xFF\0\0\0\0\0", 6));
                memory.write8(state.dta.segment, at + 6, block.attributes);
                at += 7;
            }
            memory.write8(state.dta.segment, at,
                          static_cast<std::uint8_t>(driveOf(state, block) + 1));
            // Built as a directory entry of 32 bytes: the eleven characters of the name, the
            // attribute byte, then zeros. It is written behind the drive byte, so the DTA takes 33
            // bytes, or 40 with an extended header.
            std::string record = fcbNameOf(entry.name);
            record += static_cast<char>(bits);
            record.resize(32, '\0');
            memory.writeBytes(state.dta.segment, at + 1, record);
            DosStamp stamp = dosStampOf(entry.modified);
            // These offsets count within the directory entry, hence the 1 for the drive byte. They
            // are written after the record, whose zeros would otherwise cover them.
            memory.write16(state.dta.segment, at + 1 + 0x16, stamp.time);
            memory.write16(state.dta.segment, at + 1 + 0x18, stamp.date);
            memory.write16(state.dta.segment, at + 1 + 0x1A, 0);
            memory.write32(
                pc::AddressSpace::linear(state.dta.segment, at + 1 + 0x1C),
                static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.size, 0xFFFFFFFF)));
            return;
        }
        // The index past the last entry is stored too, so another find-next does not go through
        // the refused entries again.
        memory.write16(block.segment, block.offset + fcb::SearchNext, next);
        throw DosFailure{DosError::NoMoreFiles};
    });
}

void findFirstFcb(KernelState& state, pc::Registers& registers) {
    findFcb(state, registers, true);
}

void findNextFcb(KernelState& state, pc::Registers& registers) {
    findFcb(state, registers, false);
}

}  // namespace

// The index is the function number in AH. All these services report through AL or the FCB's own
// fields, apart from the block calls, which also use CX.
void addFcbServices(ServiceTable& table) {
    table[0x0F] = openFcb;
    table[0x10] = closeFcb;
    table[0x11] = findFirstFcb;
    table[0x12] = findNextFcb;
    table[0x13] = deleteFcb;
    table[0x14] = sequentialRead;
    table[0x15] = sequentialWrite;
    table[0x16] = createFcb;
    table[0x17] = renameFcb;
    table[0x21] = randomRead;
    table[0x22] = randomWrite;
    table[0x23] = fileSize;
    table[0x24] = setRandom;
    table[0x27] = blockRead;
    table[0x28] = blockWrite;
}

}  // namespace quorvex::dos::kernel
