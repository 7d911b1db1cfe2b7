#pragma once
// DOS's open files: one table for the whole machine (each entry a file or a device, shared by
// the handles that name it), and each program's own handle table in its PSP, whose bytes
// give the entry of each handle (FFh for a free one).
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/file.h"
#include "machine/dos/kernel/dos_error.h"
#include "machine/pc/cpu/address_space.h"

namespace quorvex::dos::kernel {

enum class Device : std::uint8_t {
    File,
    StandardStreams,  // handles 0 and 1: the process's standard input and output
    Console,          // CON by name and standard error: the keyboard and the screen
    Null,
    Auxiliary,
    Printer,
};

struct OpenEntry {
    Device device = Device::File;
    File file;
    std::string path;  // the file's full DOS path; the device's name
    int drive = 0;
    std::uint8_t mode = 0;  // as opened: bits 0-2 the access, bit 7 not inherited
    int references = 0;
    bool written = false;
    bool raw = false;                    // a device in binary mode (44h 01h, bit 5)
    std::optional<std::timespec> stamp;  // set by 57h: given to the file as it closes
    bool reads() const { return (mode & 7) != 1; }
    bool writes() const { return (mode & 7) != 0; }
};

class FileTable {
  public:
    static constexpr std::uint8_t Unused = 0xFF;
    // As many open files as a configuration of FILES=100 lets DOS hold.
    static constexpr std::size_t MostEntries = 100;

    // The entry's index, with one reference; TooManyOpenFiles when the table is full.
    std::uint8_t add(std::unique_ptr<OpenEntry> entry);
    OpenEntry* find(std::uint8_t index);
    void addReference(std::uint8_t index);
    // Drops a reference; the last one closes the file (a failure of the close throws).
    void release(std::uint8_t index);

  private:
    std::vector<std::unique_ptr<OpenEntry>> entries_;
};

// A program's handles: the table its PSP points at (far pointer at 34h, size at 32h).
class HandleTable {
  public:
    HandleTable(pc::AddressSpace& memory, std::uint16_t psp);
    int size() const { return size_; }
    std::uint8_t entry(int handle) const;  // Unused beyond the table
    void set(int handle, std::uint8_t entry);
    // The lowest free handle; TooManyOpenFiles when there is none.
    int freeHandle() const;

  private:
    pc::AddressSpace& memory_;
    std::uint16_t segment_;
    std::uint16_t offset_;
    int size_;
};

}  // namespace quorvex::dos::kernel
