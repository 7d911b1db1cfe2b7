#pragma once
// The boot sector of a FAT volume: its parameter block read and checked, where it lays the
// volume out, and a new one written for a format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::dos::fat {

inline constexpr std::size_t SectorBytes = 512;  // of the boot sector itself, and of diskettes

enum class FatType { Fat12, Fat16, Fat32 };

struct Geometry {
    std::uint16_t bytesPerSector = 512;
    std::uint8_t sectorsPerCluster = 1;
    std::uint16_t reservedSectors = 1;
    std::uint8_t fatCount = 2;
    std::uint16_t rootEntries = 224;
    std::uint32_t totalSectors = 2880;
    std::uint8_t media = 0xF0;
    std::uint32_t sectorsPerFat = 9;
    std::uint16_t sectorsPerTrack = 18;
    std::uint16_t heads = 2;
    std::uint32_t hiddenSectors = 0;
    std::uint8_t driveNumber = 0;  // 0x00 diskette, 0x80 hard disk
    // FAT32's own fields; a root cluster of 0 is a FAT12 or FAT16 volume, whose root directory
    // has fixed sectors of its own.
    std::uint32_t rootCluster = 0;
    std::uint16_t fsInfoSector = 0;      // 0: none
    std::uint16_t backupBootSector = 0;  // 0: none
    std::uint16_t extendedFlags = 0;     // bit 7: only the FAT of bits 0-3 is in use
    // From the extended parameter block, when the volume has one.
    std::optional<std::uint32_t> serial;
    std::string label;  // blank-padded to 11, "NO NAME    " when none; empty without one

    std::uint32_t clusterBytes() const { return std::uint32_t{bytesPerSector} * sectorsPerCluster; }
    std::uint32_t rootSectors() const {
        return (std::uint32_t{rootEntries} * 32 + bytesPerSector - 1) / bytesPerSector;
    }
    std::uint32_t rootStart() const {
        return reservedSectors + std::uint32_t{fatCount} * sectorsPerFat;
    }
    std::uint32_t dataStart() const { return rootStart() + rootSectors(); }
    // Data clusters, numbered from 2.
    std::uint32_t clusterCount() const {
        return totalSectors > dataStart() ? (totalSectors - dataStart()) / sectorsPerCluster : 0;
    }
    // A FAT32 parameter block says so by its FAT32 fields; FAT12 and FAT16 are told apart by
    // the count of clusters alone, never by the type text.
    FatType type() const {
        if (rootCluster != 0) return FatType::Fat32;
        return clusterCount() < 4085 ? FatType::Fat12 : FatType::Fat16;
    }
    // The FAT copy that is read, and whether every copy is written.
    bool mirrored() const { return rootCluster == 0 || (extendedFlags & 0x80) == 0; }
    std::uint32_t activeFat() const { return mirrored() ? 0 : extendedFlags & 0x0F; }
    std::uint64_t volumeBytes() const { return std::uint64_t{totalSectors} * bytesPerSector; }
};

// The sector read: a volume's geometry, or why it is not a FAT volume.
struct BootSector {
    std::optional<Geometry> geometry;
    std::string problem;  // "the parameter block gives 0 bytes per sector", ...
};
BootSector readBootSector(std::string_view sector);

// A boot sector for `geometry`, with an extended parameter block and boot code that says the
// disk is not a system disk and starts the machine again after a key.
std::string bootSectorBytes(const Geometry& geometry);
// Where the boot sector keeps the volume label (11 bytes), when it has an extended parameter
// block: none for an old one.
std::optional<std::size_t> bootLabelOffset(std::string_view sector);

// The diskettes FORMAT makes: 1.44M, 720K, 1.2M, 360K, 2.88M, and the 160K, 180K and 320K of
// the first 5.25" drives.
enum class Diskette {
    HighDensity35,
    DoubleDensity35,
    HighDensity525,
    DoubleDensity525,
    ExtraDensity35,
    SingleSided8,
    SingleSided9,
    DoubleSided8,
};
Geometry disketteGeometry(Diskette diskette);

}  // namespace quorvex::dos::fat
