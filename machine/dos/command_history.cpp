/*
 * Appends typed lines to a list of at most 64, dropping the oldest when full.
 */
#include "machine/dos/command_history.h"

namespace quorvex::dos {

void CommandHistory::add(const std::string& line) {
    last_ = line;
    if (line.empty() || (!lines_.empty() && lines_.back() == line)) return;
    if (lines_.size() == MostLines) lines_.erase(lines_.begin());
    lines_.push_back(line);
}

}  // namespace quorvex::dos
