#pragma once
// The DOS attributes a host file keeps in its extended attribute user.DOSATTRIB: a text such as
// "0x22" (hidden and archive) ended by a NUL, which is also how the longer binary forms that
// other programs write begin.
#include <cstdint>
#include <filesystem>
#include <optional>

#include <sys/types.h>

#include "machine/dos/attribute_bits.h"
#include "machine/dos/host_calls.h"

namespace quorvex::dos {

// The kept bits; nothing when the file keeps none or its file system keeps no such attribute.
std::optional<std::uint32_t> readKeptAttributes(HostCalls& host, const std::filesystem::path& path);

// The same for many files in a row: a file system (a device) that refused the attribute is not
// asked again while the reader lasts (one listing).
class KeptAttributesReader {
  public:
    std::optional<std::uint32_t> read(HostCalls& host, const std::filesystem::path& path,
                                      dev_t device);

  private:
    std::optional<dev_t> refused_;  // the device whose file system keeps no such attribute
};
// Keeps the bits; 5 when the file system cannot keep them, the usual failures otherwise.
void writeKeptAttributes(HostCalls& host, const std::filesystem::path& path, std::uint32_t bits);
// "0x22" -> 0x22; nothing for a text that is not such a number.
std::optional<std::uint32_t> parseKeptAttributes(std::string_view value);

}  // namespace quorvex::dos
