/*
 * Translates between the 512 bytes of a FAT boot sector and a Geometry, in both directions.
 * Reading decodes the fields and passes them through problemOf, so a geometry comes back only when
 * the checks find nothing; otherwise the result carries the reason. Writing puts the fields at the
 * same offsets and adds a small boot program with its message. In the FAT32 layout the extended
 * block and the boot code sit 28 bytes further on. The writer does not run the checks, so its
 * caller must bring a consistent geometry, as disketteGeometry does for diskettes.
 */
#include "machine/dos/fat/boot_sector.h"

#include <array>

#include "machine/dos/fat/little_endian.h"

namespace quorvex::dos::fat {

namespace {

constexpr std::uint32_t FirstDataCluster = 2;
// From its signature to the boot code the extended block takes 24 bytes: signature 1, serial 4,
// label 11, type text 8. Hence 38 + 24 = 62 and 66 + 24 = 90 below.
constexpr std::size_t ExtendedSignatureAt = 38, Fat32ExtendedSignatureAt = 66;
constexpr std::size_t BootCodeAt = 62, Fat32BootCodeAt = 90;
constexpr std::uint8_t ExtendedSignature = 0x29;
constexpr std::uint32_t MostClusterBytes = 65536, MostFat16Clusters = 65524;
// Cluster numbers are 28 bits; the highest ones mark bad clusters and ends of chains.
constexpr std::uint32_t MostFat32Clusters = 0x0FFFFFF5 - 1;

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
// Index in BootCode of the two zero bytes of "mov si, message"; it has to change with the length
// of any instruction before them.
constexpr std::size_t MessageAddressAt = 11;
// The boot code prints up to a zero byte, which the zero-filled sector supplies after the text.
// The text must leave room for that byte before the signature at 510.
constexpr std::string_view BootMessage =
    "\r\nThis is not a system disk: it holds no operating system to start.\r\n"
    "Take it out and press any key to start again.\r\n";

// Taking 1 away clears the single bit of a power of two: 8 & 7 is 0, but 6 & 5 is 4. Zero would
// pass that test, so it is excluded first.
bool isPowerOfTwo(std::uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// Returns the first problem found, or an empty text. The order matters: the sector and cluster
// sizes are known to be nonzero before type(), dataStart() and clusterCount() divide by them.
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
    bool fat32 = geometry.type() == FatType::Fat32;
    if (geometry.rootEntries == 0 && !fat32) return "the parameter block gives no root directory";
    if (geometry.sectorsPerFat == 0) return "the parameter block gives FATs of 0 sectors";
    if (geometry.totalSectors <= geometry.dataStart())
        return "the parameter block leaves no room for data";
    std::uint32_t clusters = geometry.clusterCount();
    // Data sectors that do not fill one cluster round down to none: 3 sectors at 4 per cluster
    // give 0.
    if (clusters == 0) return "the volume has no allocation units";
    if (!fat32 && clusters > MostFat16Clusters) return "the volume is larger than FAT16 allows";
    if (fat32 && clusters > MostFat32Clusters) return "the volume is larger than FAT32 allows";
    // Clusters are numbered from 2 to clusters + 1, so the difference is an index from 0. A root
    // cluster below 2 would wrap to a huge number and be refused as well.
    if (fat32 && geometry.rootCluster - FirstDataCluster >= clusters)
        return "the parameter block puts the root directory outside the volume";
    // With bit 7 of the flags set, the low four bits choose the copy. On a volume with 2 FATs,
    // 0x81 picks copy 1 and passes, while 0x82 picks copy 2 and is refused.
    if (fat32 && geometry.activeFat() >= geometry.fatCount)
        return "the parameter block uses a FAT copy the volume does not have";
    // Every cluster needs its entry in each FAT.
    std::uint64_t fatBytes = std::uint64_t{geometry.sectorsPerFat} * geometry.bytesPerSector;
    std::uint64_t entries = std::uint64_t{clusters} + 2;
    // Two entries precede that of cluster 2, hence the + 2 above. A FAT12 entry takes a byte and a
    // half, and the + 1 covers the half lost in rounding. A 1.44M diskette has 2847 clusters, so
    // 2849 entries need 4274 bytes, and its 9 sectors give 4608.
    std::uint64_t needed = geometry.type() == FatType::Fat12   ? entries * 3 / 2 + 1
                           : geometry.type() == FatType::Fat16 ? entries * 2
                                                               : entries * 4;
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
    // char may be signed; without the cast 0xEB could read as a negative number and never match.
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
    // A 16-bit count of 0 means that the count is in the 32-bit field, as it must be above 65535
    // sectors.
    if (geometry.totalSectors == 0) geometry.totalSectors = get32(sector, 32);
    geometry.media = byte(21);
    geometry.sectorsPerFat = get16(sector, 22);
    geometry.sectorsPerTrack = get16(sector, 24);
    geometry.heads = get16(sector, 26);
    geometry.hiddenSectors = get32(sector, 28);
    std::size_t extended = ExtendedSignatureAt;
    // The 16-bit FAT size decides the layout and is tested before byte 36 is used: FAT32 keeps its
    // FAT size there, the other types their drive number.
    if (geometry.sectorsPerFat == 0) {
        // FAT32: the FAT's size and the root's cluster in fields of their own.
        geometry.sectorsPerFat = get32(sector, 36);
        geometry.extendedFlags = get16(sector, 40);
        geometry.rootCluster = get32(sector, 44);
        geometry.fsInfoSector = get16(sector, 48);
        geometry.backupBootSector = get16(sector, 50);
        extended = Fat32ExtendedSignatureAt;
        if (get16(sector, 42) != 0) {
            read.problem = "the volume is of a FAT32 version DOS does not know";
            return read;
        }
        // This has to be caught before problemOf: with a root cluster of 0, Geometry::type() would
        // take the volume for FAT12 or FAT16 and the wrong rules would apply.
        if (geometry.rootCluster < FirstDataCluster) {
            read.problem = "the parameter block gives no root directory";
            return read;
        }
    }
    geometry.driveNumber = byte(extended - 2);
    // Without the signature the serial stays unset and the label empty, but the volume can still
    // be accepted.
    if (byte(extended) == ExtendedSignature) {
        geometry.serial = get32(sector, extended + 1);
        geometry.label = std::string(sector.substr(extended + 5, 11));
    }
    read.problem = problemOf(geometry);
    if (read.problem.empty()) read.geometry = geometry;
    return read;
}

std::string bootSectorBytes(const Geometry& geometry) {
    bool fat32 = geometry.type() == FatType::Fat32;
    std::size_t extended = fat32 ? Fat32ExtendedSignatureAt : ExtendedSignatureAt;
    std::size_t codeAt = fat32 ? Fat32BootCodeAt : BootCodeAt;
    std::string sector(SectorBytes, '\0');
    sector[0] = static_cast<char>(0xEB);
    // A short jump counts from the end of its own two bytes, so a distance of 60 reaches the code
    // at 62, and 88 reaches 90.
    sector[1] = static_cast<char>(codeAt - 2);
    sector[2] = static_cast<char>(0x90);
    sector.replace(3, 8, "QUORVEX ");
    put16(sector, 11, geometry.bytesPerSector);
    sector[13] = static_cast<char>(geometry.sectorsPerCluster);
    put16(sector, 14, geometry.reservedSectors);
    sector[16] = static_cast<char>(geometry.fatCount);
    put16(sector, 17, geometry.rootEntries);
    // A total of 2880 goes here and leaves 0 at byte 32; 70000 leaves 0 here and goes there.
    // readBootSector turns to the second field only when this one is 0.
    put16(sector, 19, geometry.totalSectors <= 0xFFFF ? geometry.totalSectors : 0);
    sector[21] = static_cast<char>(geometry.media);
    // This 0 is what tells readBootSector and bootLabelOffset that the layout is FAT32.
    put16(sector, 22, fat32 ? 0 : geometry.sectorsPerFat);
    put16(sector, 24, geometry.sectorsPerTrack);
    put16(sector, 26, geometry.heads);
    put32(sector, 28, geometry.hiddenSectors);
    put32(sector, 32, geometry.totalSectors > 0xFFFF ? geometry.totalSectors : 0);
    if (fat32) {
        put32(sector, 36, geometry.sectorsPerFat);
        put16(sector, 40, geometry.extendedFlags);
        put32(sector, 44, geometry.rootCluster);
        put16(sector, 48, geometry.fsInfoSector);
        put16(sector, 50, geometry.backupBootSector);
    }
    sector[extended - 2] = static_cast<char>(geometry.driveNumber);
    sector[extended] = static_cast<char>(ExtendedSignature);
    put32(sector, extended + 1, geometry.serial.value_or(0));
    std::string label = geometry.label.empty() ? "NO NAME" : geometry.label;
    // Pads a short label with blanks and cuts a long one, so that 11 bytes replace 11 and the
    // sector keeps its length.
    label.resize(11, ' ');
    sector.replace(extended + 5, 11, label);
    const char* typeText = geometry.type() == FatType::Fat12   ? "FAT12   "
                           : geometry.type() == FatType::Fat16 ? "FAT16   "
                                                               : "FAT32   ";
    sector.replace(extended + 16, 8, typeText);
    for (std::size_t index = 0; index < BootCode.size(); ++index)
        sector[codeAt + index] = static_cast<char>(BootCode[index]);
    std::size_t messageAt = codeAt + BootCode.size();
    // The BIOS loads the sector at 7C00h and the code sets DS to 0, so SI needs the absolute
    // address: 62 + 36 = 98 gives 7C62h, and for FAT32 126 gives 7C7Eh.
    put16(sector, codeAt + MessageAddressAt, 0x7C00 + static_cast<std::uint32_t>(messageAt));
    sector.replace(messageAt, BootMessage.size(), BootMessage);
    sector[510] = 0x55;
    sector[511] = static_cast<char>(0xAA);
    return sector;
}

std::optional<std::size_t> bootLabelOffset(std::string_view sector) {
    if (sector.size() < SectorBytes) return std::nullopt;
    // The label lies 5 bytes after the signature, at byte 43, or 71 for FAT32. Nothing else of the
    // parameter block is checked here.
    bool fat32 = get16(sector, 22) == 0;
    std::size_t extended = fat32 ? Fat32ExtendedSignatureAt : ExtendedSignatureAt;
    if (static_cast<unsigned char>(sector[extended]) != ExtendedSignature) return std::nullopt;
    return extended + 5;
}

Geometry disketteGeometry(Diskette diskette) {
    struct Format {
        std::uint8_t sectorsPerCluster;
        std::uint16_t rootEntries;
        std::uint16_t totalSectors;
        std::uint8_t media;
        std::uint16_t sectorsPerFat, sectorsPerTrack, heads;
    };
    // In the order of Diskette.
    static constexpr Format Formats[] = {
        {1, 224, 2880, 0xF0, 9, 18, 2},  // 1.44M
        {2, 112, 1440, 0xF9, 3, 9, 2},   // 720K
        {1, 224, 2400, 0xF9, 7, 15, 2},  // 1.2M
        {2, 112, 720, 0xFD, 2, 9, 2},    // 360K
        {2, 240, 5760, 0xF0, 9, 36, 2},  // 2.88M
        {1, 64, 320, 0xFE, 1, 8, 1},     // 160K
        {1, 64, 360, 0xFC, 2, 9, 1},     // 180K
        {2, 112, 640, 0xFF, 1, 8, 2},    // 320K
    };
    // The enumerator's value is the index, so a new Diskette needs its row at the same position in
    // the table.
    const Format& format = Formats[static_cast<int>(diskette)];
    // What the table lacks keeps Geometry's defaults: 512-byte sectors, 1 reserved sector, 2 FATs
    // and no root cluster. Every row then comes out as FAT12; the largest, 2.88M, has (5760 - 34)
    // / 2 = 2863 clusters, below the limit of 4085.
    Geometry geometry;
    geometry.sectorsPerCluster = format.sectorsPerCluster;
    geometry.rootEntries = format.rootEntries;
    geometry.totalSectors = format.totalSectors;
    geometry.media = format.media;
    geometry.sectorsPerFat = format.sectorsPerFat;
    geometry.sectorsPerTrack = format.sectorsPerTrack;
    geometry.heads = format.heads;
    return geometry;
}

}  // namespace quorvex::dos::fat
