/*
 * Decides whether a typed name may become a host name, and separately spells a name in UTF-8.
 * Validity uses the device check but adds its own rule on dots.
 */
#include "machine/dos/new_name.h"

#include <algorithm>
#include <iterator>

#include "machine/ascii.h"
#include "machine/pc/code_page_437.h"

namespace quorvex::dos {

bool isValidNewName(std::string_view name) {
    if (name.find_first_not_of(" .") == std::string_view::npos) return false;
    if (isDeviceName(name) && name.find('.') == std::string_view::npos) return false;
    for (char character : name) {
        // The cast matters where char is signed: bytes from 128 up would be negative there and be
        // refused as control characters.
        if (static_cast<unsigned char>(character) < 32) return false;
        if (std::string_view("\"*/:<>?\\|").find(character) != std::string_view::npos) return false;
    }
    return true;
}

bool isDeviceName(std::string_view name) {
    static constexpr std::string_view Devices[] = {"CON",  "PRN",  "AUX",  "NUL",
                                                   "COM1", "COM2", "COM3", "COM4",
                                                   "LPT1", "LPT2", "LPT3", "CLOCK$"};
    // "aux .c" becomes "aux " and then "aux", so blanks before the dot do not hide a device.
    name = name.substr(0, name.find('.'));
    while (name.ends_with(' ')) name.remove_suffix(1);
    return std::any_of(std::begin(Devices), std::end(Devices),
                       [&](std::string_view device) { return equalsIgnoringCase(name, device); });
}

std::string hostNameOf(std::string_view name) {
    if (pc::isUtf8(name)) return std::string(name);
    return pc::utf8OfCodePage437(name);
}

}  // namespace quorvex::dos
