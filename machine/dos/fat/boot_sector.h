#pragma once
// The boot sector of a FAT12 or FAT16 volume: its parameter block read and checked, where it
// lays the volume out, and a new one written for a format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::dos::fat {

inline constexpr std::size_t SectorBytes = 512;  // of the boot sector itself, and of diskettes

enum class FatType { Fat12, Fat16 };

struct Geometry {
    std::uint16_t bytesPerSector = 512;
    std::uint8_t sectorsPerCluster = 1;
    std::uint16_t reservedSectors = 1;
    std::uint8_t fatCount = 2;
    std::uint16_t rootEntries = 224;
    std::uint32_t totalSectors = 2880;
    std::uint8_t media = 0xF0;
    std::uint16_t sectorsPerFat = 9;
    std::uint16_t sectorsPerTrack = 18;
    std::uint16_t heads = 2;
    std::uint32_t hiddenSectors = 0;
    std::uint8_t driveNumber = 0;  // 0x00 diskette, 0x80 hard disk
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
    // Decided by the count of clusters alone, never by the type text.
    FatType type() const { return clusterCount() < 4085 ? FatType::Fat12 : FatType::Fat16; }
    std::uint64_t volumeBytes() const { return std::uint64_t{totalSectors} * bytesPerSector; }
};

// The sector read: a volume's geometry, or why it is not a FAT12 or FAT16 volume.
struct BootSector {
    std::optional<Geometry> geometry;
    std::string problem;  // "the parameter block gives 0 bytes per sector", ...
};
BootSector readBootSector(std::string_view sector);

// A boot sector for `geometry`, with an extended parameter block and boot code that says the
// disk is not a system disk and starts the machine again after a key.
std::string bootSectorBytes(const Geometry& geometry);

// The four diskettes FORMAT makes: 1.44M, 720K, 1.2M and 360K.
enum class Diskette { HighDensity35, DoubleDensity35, HighDensity525, DoubleDensity525 };
Geometry disketteGeometry(Diskette diskette);

}  // namespace quorvex::dos::fat
