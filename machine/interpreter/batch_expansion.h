#pragma once
// Replacing %0 to %9, %% and %NAME% in a batch file's line.
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::interpreter {

// Environment lookups for the expansion, kept apart so it can be tested on its own.
class BatchVariables {
  public:
    virtual ~BatchVariables() = default;
    virtual std::string value(std::string_view name) const = 0;
};

// `parameters` are %0 (the batch file) and the words after it; SHIFT moved them by `shift`.
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& parameters,
                            std::size_t shift, const BatchVariables& variables);

}  // namespace quorvex::interpreter
