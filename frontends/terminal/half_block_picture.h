#pragma once
// The graphics mode's picture in a terminal: each text cell an upper half block whose ink is
// the top half of its patch of pixels and whose paper is the bottom half, both the nearest of
// the sixteen PC colours to the patch's mean colour.
#include <vector>

#include "machine/pc/video.h"

namespace quorvex::terminal {

inline constexpr int PictureColumns = 80;
inline constexpr int PictureRows = 25;

// PictureRows x PictureColumns cells, row by row.
std::vector<pc::Cell> halfBlockPicture(const pc::VideoMemory& video);

}  // namespace quorvex::terminal
