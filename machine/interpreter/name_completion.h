#pragma once
// Tab at the prompt: the names of the current drive's files and directories that a typed
// word begins.
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::dos {
class Dos;
}

namespace quorvex::interpreter {

// The words `word` (a path or a name's beginning, as typed) may become: its directory part as
// typed and each name there that begins with the rest, any case, in listing order; a name
// with a blank in double quotes. None when the directory cannot be listed.
std::vector<std::string> completions(const dos::Dos& dos, std::string_view word);

}  // namespace quorvex::interpreter
