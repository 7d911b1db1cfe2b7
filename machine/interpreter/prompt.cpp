/*
 * Builds the prompt in one pass over the codes, copying plain characters and replacing each "$"
 * pair with its text. The path comes from the caller, so nothing here asks DOS.
 */
#include "machine/interpreter/prompt.h"

#include "machine/ascii.h"

namespace quorvex::interpreter {

std::string expandPrompt(std::string_view codes, std::string_view currentPath) {
    std::string text;
    for (std::size_t index = 0; index < codes.size(); ++index) {
        // A "$" at the very end has no code after it and is shown as itself.
        if (codes[index] != '$' || index + 1 >= codes.size()) {
            text.push_back(codes[index]);
            continue;
        }
        // Steps over the code letter too, so "$$P" gives "$P" and not a path; "$p" works like
        // "$P".
        char code = asciiUpper(codes[++index]);
        switch (code) {
            case 'P':
                text += currentPath;
                break;
            case 'N':
                text += currentPath.substr(0, 1);
                break;
            case 'G':
                text += '>';
                break;
            case 'L':
                text += '<';
                break;
            case 'B':
                text += '|';
                break;
            case 'Q':
                text += '=';
                break;
            case '$':
                text += '$';
                break;
            case '_':
                text += "\r\n";
                break;
            default:
                break;  // unknown codes show nothing
        }
    }
    return text;
}

}  // namespace quorvex::interpreter
