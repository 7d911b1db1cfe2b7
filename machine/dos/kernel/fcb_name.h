#pragma once
// File names in the FCB form: a drive byte (0 the current one, 1 A:), then the name and the
// extension padded with blanks to 8 and 3 characters. INT 21h 29h parses a typed name into
// it; the FCB services and the loader's two FCBs use the same parser.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvex::dos::kernel {

struct FcbName {
    std::uint8_t drive = 0;
    std::string name = std::string(11, ' ');
};

// 29h's AL: bit 0 skips a leading separator, bits 1-3 keep the drive, the name and the
// extension already there when the text has none.
struct FcbParse {
    FcbName result;
    std::size_t consumed = 0;   // characters of the text taken
    bool wildcards = false;     // "?" or "*" in the name
    bool invalidDrive = false;  // a drive letter named no drive
};
// `driveExists` is asked of a typed drive letter (0 for A:).
FcbParse parseFcbName(std::string_view text, std::uint8_t flags, const FcbName& before,
                      const std::function<bool(int)>& driveExists);

// "NAME.EXT" of an FCB name (no drive), the blanks taken off.
std::string fcbFileName(std::string_view elevenCharacters);
// The eleven characters of a short name "NAME.EXT".
std::string fcbNameOf(std::string_view shortName);

}  // namespace quorvex::dos::kernel
