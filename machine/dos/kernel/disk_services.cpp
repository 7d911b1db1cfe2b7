// Drives and directories: the current drive (0Eh, 19h), free space (36h), and making,
// removing, entering and naming directories (39h-3Bh, 47h).
#include <algorithm>

#include "machine/dos/kernel/dos_tables.h"
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

// Drives are counted from 0 in this code, so the valid ones run from 0 (A:) to 25 (Z:), and 26
// itself is already out of range.
constexpr std::uint8_t LastDrive = 26;
// The cluster arithmetic below counts in sectors of this size, whatever the host's disk uses.
constexpr std::uint32_t SectorBytes = 512;

// Takes the numbering where 0 is the current drive and 1 is A:, and returns one counted from 0: 3
// gives 2, which is C:. A number that names no drive throws InvalidDrive, which each caller
// answers in its own way.
int driveOfNumber(KernelState& state, std::uint8_t number) {
    Dos& dos = state.dos();
    int drive = number == 0 ? dos.currentDrive() : number - 1;
    if (drive < 0 || drive >= LastDrive || !dos.driveExists(drive))
        throw DosFailure{DosError::InvalidDrive};
    // Set only after the check, so a refused number leaves the drive and the access noted before
    // it.
    state.accessDrive = drive;
    state.access = DiskAccess::Reading;
    return drive;
}

// DL counts from 0 here, unlike the numbers driveOfNumber takes: 2 is C:. A drive that does not
// exist is passed over without an error, and AL is 26 either way, so a program must ask for the
// current drive to learn whether the change was made.
void selectDrive(KernelState& state, pc::Registers& registers) {
    Dos& dos = state.dos();
    int drive = registers.dl();
    if (drive < LastDrive && dos.driveExists(drive)) dos.setCurrentDrive(drive);
    registers.setAl(LastDrive);
}

void currentDrive(KernelState& state, pc::Registers& registers) {
    registers.setAl(static_cast<std::uint8_t>(state.dos().currentDrive()));
}

// In 16-bit numbers: at most 65,535 clusters, so a large disk tells 2 GB as DOS does.
void freeSpace(KernelState& state, pc::Registers& registers) {
    int drive = 0;
    try {
        drive = driveOfNumber(state, registers.dl());
    } catch (const DosFailure&) {
        // This service tells a bad drive by AX alone, so the DosFailure ends here. A failure of
        // diskSpace below is outside the try and goes on to the caller.
        registers.setAx(0xFFFF);
        return;
    }
    DiskSpace space = state.dos().diskSpace(drive);
    // At least 1, because a cluster smaller than 512 bytes would give 0 and the division below
    // would be by zero. A cluster of 4,096 bytes gives 8.
    std::uint32_t sectors = std::clamp<std::uint32_t>(space.bytesPerCluster / SectorBytes, 1, 64);
    // `sectors` is captured by reference, so each doubling below lowers the count. A disk of 1 GB
    // with 8 sectors a cluster has 262,144 clusters; the loop goes through 16 and 32 (65,536,
    // still one too many) and stops at 64 with 32,768.
    auto clusters = [&](std::uint64_t bytes) {
        return bytes / (std::uint64_t{sectors} * SectorBytes);
    };
    while (clusters(space.totalBytes) > 0xFFFF && sectors < 64) sectors *= 2;
    registers.setAx(static_cast<std::uint16_t>(sectors));
    // Counted in the same enlarged clusters as the total in DX, so that a program can compare the
    // two or multiply either by AX and CX.
    registers.setBx(
        static_cast<std::uint16_t>(std::min<std::uint64_t>(clusters(space.freeBytes), 0xFFFF)));
    registers.setCx(SectorBytes);
    registers.setDx(
        static_cast<std::uint16_t>(std::min<std::uint64_t>(clusters(space.totalBytes), 0xFFFF)));
}

// 1Bh and 1Ch: AL sectors per cluster, CX bytes per sector, DX clusters, DS:BX the media byte.
void allocationOf(KernelState& state, pc::Registers& registers, int drive) {
    DiskSpace space = state.dos().diskSpace(drive);
    std::uint32_t sectors = std::clamp<std::uint32_t>(space.bytesPerCluster / SectorBytes, 1, 64);
    auto clusters = [&] { return space.totalBytes / (std::uint64_t{sectors} * SectorBytes); };
    while (clusters() > 0xFFFF && sectors < 64) sectors *= 2;
    registers.setAl(static_cast<std::uint8_t>(sectors));
    registers.setCx(SectorBytes);
    registers.setDx(static_cast<std::uint16_t>(std::min<std::uint64_t>(clusters(), 0xFFFF)));
    // The caller's DS is replaced, since the media byte lies in DOS's own segment and BX is only
    // its offset there.
    registers.ds = state.dosSegment;
    bool removable = state.dos().driveKind(drive) == DriveMapping::Kind::Removable;
    registers.setBx(removable ? dos_tables::RemovableMedia : dos_tables::FixedMedia);
}

// Number 0 stands for the current drive, so DL is not read. A failure is not caught here, unlike
// in driveAllocation.
void defaultAllocation(KernelState& state, pc::Registers& registers) {
    allocationOf(state, registers, driveOfNumber(state, 0));
}

void driveAllocation(KernelState& state, pc::Registers& registers) {
    try {
        // The drive is worked out before allocationOf starts, so for a bad number AL becomes FFh
        // and the other registers, DS among them, stay as they were.
        allocationOf(state, registers, driveOfNumber(state, registers.dl()));
    } catch (const DosFailure&) {
        registers.setAl(0xFF);
    }
}

void resetDisks(KernelState& state, pc::Registers&) {
    state.dos().flush();
}

void makeDirectory(KernelState& state, pc::Registers& registers) {
    state.dos().makeDirectory(pathAt(state, registers.ds, registers.dx(), DiskAccess::Writing));
}

void removeDirectory(KernelState& state, pc::Registers& registers) {
    std::string path = pathAt(state, registers.ds, registers.dx(), DiskAccess::Writing);
    Dos& dos = state.dos();
    ParsedPath parsed = dos.parse(path);
    // The directory compared is the current one of the drive in the path, which need not be the
    // current drive. With "\WORK" current on C:, a path that parses to "C:\WORK" is refused before
    // the disk is touched.
    std::string current = dos.currentDirectory(parsed.drive);
    if (parsed.text() == std::string(1, static_cast<char>('A' + parsed.drive)) + ":" + current)
        throw DosFailure{DosError::CurrentDirectory};
    try {
        dos.removeDirectory(path);
    } catch (const Failure& failure) {
        // A directory that is not empty, or not there, is refused as a path DOS cannot take.
        if (failure.code() == FailureCode::DiskNotReady) throw;
        if (failure.code() == FailureCode::PathFileAccessError)
            throw DosFailure{DosError::AccessDenied};
        throw DosFailure{DosError::PathNotFound};
    }
}

void changeDirectory(KernelState& state, pc::Registers& registers) {
    // Read outside the try, so a failure to take the path from memory is not turned into
    // PathNotFound.
    std::string path = pathAt(state, registers.ds, registers.dx());
    try {
        state.dos().changeDirectory(path);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::DiskNotReady) throw;
        throw DosFailure{DosError::PathNotFound};
    }
}

void currentDirectory(KernelState& state, pc::Registers& registers) {
    int drive = driveOfNumber(state, registers.dl());
    std::string directory = state.dos().currentDirectory(drive);
    // The answer holds no leading backslash: "\WORK" is written as "WORK" and a zero byte, and the
    // root as the zero byte alone.
    if (directory.starts_with('\\')) directory.erase(0, 1);
    state.memory.writeBytes(registers.ds, registers.si(), directory + '\0');
    registers.setAx(0x0100);
}

}  // namespace

// The index is the function number a program puts in AH.
void addDiskServices(ServiceTable& table) {
    table[0x0D] = resetDisks;
    table[0x0E] = selectDrive;
    table[0x1B] = defaultAllocation;
    table[0x1C] = driveAllocation;
    table[0x19] = currentDrive;
    table[0x36] = freeSpace;
    table[0x39] = makeDirectory;
    table[0x3A] = removeDirectory;
    table[0x3B] = changeDirectory;
    table[0x47] = currentDirectory;
}

}  // namespace quorvex::dos::kernel
