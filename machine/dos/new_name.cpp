#include "machine/dos/new_name.h"

#include "machine/pc/code_page_437.h"

namespace quorvex::dos {

bool isValidNewName(std::string_view name) {
    if (name.find_first_not_of(" .") == std::string_view::npos) return false;
    for (char character : name) {
        if (static_cast<unsigned char>(character) < 32) return false;
        if (std::string_view("\"*/:<>?\\|").find(character) != std::string_view::npos) return false;
    }
    return true;
}

std::string hostNameOf(std::string_view name) {
    if (pc::isUtf8(name)) return std::string(name);
    return pc::utf8OfCodePage437(name);
}

}  // namespace quorvex::dos
