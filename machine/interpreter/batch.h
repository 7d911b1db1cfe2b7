#pragma once
// Batch files: their lines run one by one, with %0 to %9 and %NAME% replaced, "@" hiding a
// line, labels for GOTO, and CALL to run another batch file and come back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/interpreter/batch_expansion.h"

namespace quorvex::interpreter {

struct Session;

enum class BatchEntry {
    Call,   // run it and come back (CALL, or a batch file typed at the prompt)
    Chain,  // named inside a batch file without CALL: it takes the caller's place
};

struct BatchFrame {
    std::vector<std::string> lines;       // the file's lines
    std::size_t next = 0;                 // the line to run next
    std::vector<std::string> parameters;  // %0 (the file) and the words after it
    std::size_t shift = 0;                // how far SHIFT moved the parameters
    bool ended = false;                   // GOTO found no label, or the file is done
    std::optional<std::pair<std::string, std::string>> chainTo;  // path and arguments
};

void runBatchFile(Session& session, const std::string& path, std::string_view arguments,
                  BatchEntry entry);

}  // namespace quorvex::interpreter
