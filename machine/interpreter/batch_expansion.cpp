/*
 * Expands one batch line in a single pass from left to right, so a % inside an inserted value is
 * not expanded again.
 */
#include "machine/interpreter/batch_expansion.h"

namespace quorvex::interpreter {

std::string expandBatchLine(std::string_view line, const std::vector<std::string>& parameters,
                            std::size_t shift, const BatchVariables& variables) {
    std::string result;
    for (std::size_t index = 0; index < line.size(); ++index) {
        char character = line[index];
        if (character != '%') {
            result.push_back(character);
            continue;
        }
        if (index + 1 >= line.size()) break;  // a lone % at the end shows nothing
        char next = line[index + 1];
        if (next == '%') {
            result.push_back('%');
            ++index;
        } else if (next >= '0' && next <= '9') {
            // After two SHIFTs %1 reads parameters[3]; a slot past the end adds nothing.
            std::size_t slot = static_cast<std::size_t>(next - '0') + shift;
            if (slot < parameters.size()) result += parameters[slot];
            ++index;
        } else if (std::size_t close = line.find('%', index + 1); close != std::string_view::npos) {
            // Without a closing % this branch is not taken: the lone % is dropped and the text
            // after it stays, so "50% off" gives "50 off".
            result += variables.value(line.substr(index + 1, close - index - 1));
            index = close;
        }
    }
    return result;
}

}  // namespace quorvex::interpreter
