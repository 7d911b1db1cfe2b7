#pragma once
// Reading the video memory as text, for assertions on whole rows.
#include <string>

#include "machine/pc/video.h"

namespace quorvex::testing {

// Row `row` (from 1) as 80 characters, cells shown as their code page 437 byte.
std::string rowText(const pc::VideoMemory& video, int row);
// Row text with trailing blanks removed.
std::string trimmedRow(const pc::VideoMemory& video, int row);
// Every row, trimmed, one line each: for failure messages.
std::string screenDump(const pc::VideoMemory& video);

}  // namespace quorvex::testing
