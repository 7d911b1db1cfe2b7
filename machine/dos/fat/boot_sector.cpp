/*
 * Converts between the raw bytes of a boot sector and a Geometry. Reading copies the fields from
 * fixed offsets, passes them through problemOf and hands out a geometry only when no problem is
 * found. Writing puts the same fields back at the same offsets and adds boot code with its
 * message; it needs nonzero sector and cluster sizes, since type() divides by them.
 * disketteGeometry supplies ready-made values for writing.
 */
#include "machine/dos/fat/boot_sector.h"

#include <array>

#include "machine/dos/fat/little_endian.h"

namespace quorvex::dos::fat {

namespace {

constexpr std::size_t ExtendedSignatureAt = 38, BootCodeAt = 62;
constexpr std::uint8_t ExtendedSignature = 0x29;
// Clusters count from 2, so 65524 of them end at number 65525 (FFF5h), below the values FAT16
// keeps for bad clusters and chain ends.
constexpr std::uint32_t MostClusterBytes = 65536, MostFat16Clusters = 65524;

// Prints the message that follows it through the video BIOS, waits for a key and asks the
// BIOS to start again. The message's address is filled in at `MessageAddressAt`.
constexpr std::array<unsigned char, 36> BootCode = {
    0x31, 0xC0,        // xor ax, ax
    0x8E, 0xD8,        // mov ds, ax
    0x8E, 0xD0,        // mov ss, ax
    0xBC, 0x00, 0x7C,  // mov sp, 7C00h
    0xFB,              // sti
    0xBE, 0x00, 0x00,  // mov si, message
    0xAC,              // next: lodsb
    0x84, 0xC0,        // test al, al
    0x74, 0x09,        // jz done
    0xB4, 0x0E,        // mov ah, 0Eh
    0xBB, 0x07, 0x00,  // mov bx, 7
    0xCD, 0x10,        // int 10h
    0xEB, 0xF2,        // jmp next
    0x30, 0xE4,        // done: xor ah, ah
    0xCD, 0x16,        // int 16h
    0xCD, 0x19,        // int 19h
    0xEB, 0xFE, 0x90,  // jmp $ (should the BIOS come back)
};
// The operand of "mov si": ten bytes of code and the opcode BEh at 10 come before it.
constexpr std::size_t MessageAddressAt = 11;
constexpr std::string_view BootMessage =
    "\r\nThis is not a system disk: it holds no operating system to start.\r\n"
    "Take it out and press any key to start again.\r\n";

bool isPowerOfTwo(std::uint32_t value) {
    // Taking 1 away flips the lowest set bit and those under it: 8 & 7 is 0, but 6 & 5 is 4.
    return value != 0 && (value & (value - 1)) == 0;
}

// Returns the first problem found, or an empty text. The order matters: both sizes are proved
// nonzero before dataStart and clusterCount divide by them.
std::string problemOf(const Geometry& geometry) {
    if (geometry.bytesPerSector < 512 || geometry.bytesPerSector > 4096 ||
        !isPowerOfTwo(geometry.bytesPerSector))
        return "the parameter block gives " + std::to_string(geometry.bytesPerSector) +
               " bytes per sector";
    if (!isPowerOfTwo(geometry.sectorsPerCluster) || geometry.clusterBytes() > MostClusterBytes)
        return "the parameter block gives " + std::to_string(geometry.sectorsPerCluster) +
               " sectors per allocation unit";
    if (geometry.reservedSectors == 0) return "the parameter block reserves no boot sector";
    if (geometry.fatCount == 0 || geometry.fatCount > 4)
        return "the parameter block gives " + std::to_string(geometry.fatCount) + " FAT copies";
    if (geometry.rootEntries == 0) return "the parameter block gives no root directory";
    if (geometry.sectorsPerFat == 0) return "the parameter block gives FATs of 0 sectors";
    if (geometry.totalSectors <= geometry.dataStart())
        return "the parameter block leaves no room for data";
    std::uint32_t clusters = geometry.clusterCount();
    if (clusters == 0) return "the volume has no allocation units";
    if (clusters > MostFat16Clusters) return "the volume is FAT32, or larger than FAT16 allows";
    // Every cluster needs its entry in each FAT.
    std::uint64_t fatBytes = std::uint64_t{geometry.sectorsPerFat} * geometry.bytesPerSector;
    // FAT12 packs an entry into a byte and a half, FAT16 takes two bytes; the added 2 counts
    // reserved entries 0 and 1. With 2847 clusters, FAT12 needs 2849 * 3 / 2 + 1 = 4274 bytes,
    // which nine sectors of 512 (4608) can hold.
    std::uint64_t needed =
        geometry.type() == FatType::Fat12 ? (clusters + 2) * 3 / 2 + 1 : (clusters + 2) * 2;
    if (fatBytes < needed) return "the FATs are too small for the volume's allocation units";
    return {};
}

}  // namespace

BootSector readBootSector(std::string_view sector) {
    BootSector read;
    if (sector.size() < SectorBytes) {
        read.problem = "the boot sector is cut short";
        return read;
    }
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(sector[at]); };
    // A jump to the boot code opens every DOS boot sector.
    if (byte(0) != 0xEB && byte(0) != 0xE9) {
        read.problem = "the boot sector does not begin with a jump";
        return read;
    }
    Geometry geometry;
    geometry.bytesPerSector = get16(sector, 11);
    geometry.sectorsPerCluster = byte(13);
    geometry.reservedSectors = get16(sector, 14);
    geometry.fatCount = byte(16);
    geometry.rootEntries = get16(sector, 17);
    geometry.totalSectors = get16(sector, 19);
    // The 16-bit count is 0 when the volume has too many sectors for it; the 32-bit field then
    // holds the count.
    if (geometry.totalSectors == 0) geometry.totalSectors = get32(sector, 32);
    geometry.media = byte(21);
    geometry.sectorsPerFat = get16(sector, 22);
    geometry.sectorsPerTrack = get16(sector, 24);
    geometry.heads = get16(sector, 26);
    geometry.hiddenSectors = get32(sector, 28);
    geometry.driveNumber = byte(36);
    // Without the signature these bytes need not be a serial and label, so serial stays unset and
    // label empty.
    if (byte(ExtendedSignatureAt) == ExtendedSignature) {
        geometry.serial = get32(sector, 39);
        geometry.label = std::string(sector.substr(43, 11));
    }
    read.problem = problemOf(geometry);
    if (read.problem.empty()) read.geometry = geometry;
    return read;
}

std::string bootSectorBytes(const Geometry& geometry) {
    std::string sector(SectorBytes, '\0');
    sector[0] = static_cast<char>(0xEB);
    // A short jump counts from the byte after its own two, hence 60 to land on 62.
    sector[1] = static_cast<char>(BootCodeAt - 2);
    sector[2] = static_cast<char>(0x90);
    sector.replace(3, 8, "QUORVEX ");
    put16(sector, 11, geometry.bytesPerSector);
    sector[13] = static_cast<char>(geometry.sectorsPerCluster);
    put16(sector, 14, geometry.reservedSectors);
    sector[16] = static_cast<char>(geometry.fatCount);
    put16(sector, 17, geometry.rootEntries);
    // One of the two count fields is filled and the other is 0: 2880 goes here, 70000 at offset
    // 32.
    put16(sector, 19, geometry.totalSectors <= 0xFFFF ? geometry.totalSectors : 0);
    sector[21] = static_cast<char>(geometry.media);
    put16(sector, 22, geometry.sectorsPerFat);
    put16(sector, 24, geometry.sectorsPerTrack);
    put16(sector, 26, geometry.heads);
    put32(sector, 28, geometry.hiddenSectors);
    put32(sector, 32, geometry.totalSectors > 0xFFFF ? geometry.totalSectors : 0);
    sector[36] = static_cast<char>(geometry.driveNumber);
    sector[ExtendedSignatureAt] = static_cast<char>(ExtendedSignature);
    put32(sector, 39, geometry.serial.value_or(0));
    // Padded or cut to exactly 11, so that the replacement leaves the sector's length and later
    // offsets as they are.
    std::string label = geometry.label.empty() ? "NO NAME" : geometry.label;
    label.resize(11, ' ');
    sector.replace(43, 11, label);
    sector.replace(54, 8, geometry.type() == FatType::Fat12 ? "FAT12   " : "FAT16   ");
    for (std::size_t index = 0; index < BootCode.size(); ++index)
        sector[BootCodeAt + index] = static_cast<char>(BootCode[index]);
    std::size_t messageAt = BootCodeAt + BootCode.size();
    // The BIOS loads the sector at 7C00h and the code sets ds to 0, so a message at 62 + 36 = 98
    // has the address 7C62h.
    put16(sector, BootCodeAt + MessageAddressAt, 0x7C00 + static_cast<std::uint32_t>(messageAt));
    // The zero left after the message by the initial fill ends the printing loop.
    sector.replace(messageAt, BootMessage.size(), BootMessage);
    sector[510] = 0x55;
    sector[511] = static_cast<char>(0xAA);
    return sector;
}

Geometry disketteGeometry(Diskette diskette) {
    struct Format {
        std::uint8_t sectorsPerCluster;
        std::uint16_t rootEntries;
        std::uint16_t totalSectors;
        std::uint8_t media;
        std::uint16_t sectorsPerFat, sectorsPerTrack;
    };
    // In the order of Diskette; two heads each.
    static constexpr Format Formats[] = {
        {1, 224, 2880, 0xF0, 9, 18},  // 1.44M
        {2, 112, 1440, 0xF9, 3, 9},   // 720K
        {1, 224, 2400, 0xF9, 7, 15},  // 1.2M
        {2, 112, 720, 0xFD, 2, 9},    // 360K
    };
    // Rows are picked by the enum's value, so both orders must change together. Fields not set
    // below keep Geometry's defaults: 512-byte sectors, one reserved sector, two FATs.
    const Format& format = Formats[static_cast<int>(diskette)];
    Geometry geometry;
    geometry.sectorsPerCluster = format.sectorsPerCluster;
    geometry.rootEntries = format.rootEntries;
    geometry.totalSectors = format.totalSectors;
    geometry.media = format.media;
    geometry.sectorsPerFat = format.sectorsPerFat;
    geometry.sectorsPerTrack = format.sectorsPerTrack;
    geometry.heads = 2;
    return geometry;
}

}  // namespace quorvex::dos::fat
