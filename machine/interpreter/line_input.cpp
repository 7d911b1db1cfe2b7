#include "machine/interpreter/line_input.h"

#include "machine/machine.h"

namespace quorvex::interpreter {

namespace {
constexpr char Enter = 13, Backspace = 8, Escape = 27;
}

std::string readCommandLine(Machine& machine) {
    pc::Teletype& teletype = machine.teletype();
    std::string line;
    for (;;) {
        std::string key = machine.waitKey();
        if (key.size() != 1) continue;  // keys without a character code do nothing here
        char character = key.front();
        if (character == Enter) {
            teletype.write("\r\n");
            return line;
        }
        if (character == Backspace) {
            if (line.empty()) continue;
            line.pop_back();
            teletype.write("\b \b");
        } else if (character == Escape) {
            line.clear();
            teletype.write("\\\r\n");
        } else if (static_cast<unsigned char>(character) >= 32 && character != 127) {
            if (line.size() >= CommandLineLength) {
                machine.bell();
                continue;
            }
            line.push_back(character);
            teletype.write(character);
        }
    }
}

}  // namespace quorvex::interpreter
