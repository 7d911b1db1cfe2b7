#pragma once
// The files a filter is given by name, and their lines read as standard input is.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/text_input.h"

namespace quorvex::programs {

// The files a typed name stands for: itself without wildcards (found or not), else the files
// its pattern matches in its directory (see interpreter::namedFiles).
std::vector<std::string> typedFiles(const dos::Dos& dos, std::string_view typed);

// "File not found - NAME" and the like, on the screen.
void reportFileFailure(dos::Process& process, FailureCode code, std::string_view file);

// Runs `read` with standard input from the file `path` (its failures to open thrown).
void readFromFile(dos::Process& process, const std::string& path,
                  const std::function<void(interpreter::TextInput&)>& read);

// Every line of standard input, or of the file when `path` is not empty.
std::vector<std::string> allLines(dos::Process& process, const std::string& path = {});

}  // namespace quorvex::programs
