/*
 * Turns rows of video memory into text: the dump is built from trimmed rows and those from full
 * ones, with rows and columns counted from 1.
 */
#include "support/screen_text.h"

namespace quorvex::testing {

std::string rowText(const pc::VideoMemory& video, int row) {
    std::string text;
    for (int column = 1; column <= video.columns(); ++column)
        text.push_back(static_cast<char>(video.cell(row, column).character));
    return text;
}

std::string trimmedRow(const pc::VideoMemory& video, int row) {
    std::string text = rowText(video, row);
    // A row of nothing but blanks finds npos, and npos + 1 wraps to 0, so the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string screenDump(const pc::VideoMemory& video) {
    std::string dump;
    for (int row = 1; row <= video.rows(); ++row) {
        dump += std::to_string(row) + (row < 10 ? " |" : "|");
        dump += trimmedRow(video, row) + "\n";
    }
    return dump;
}

}  // namespace quorvex::testing
