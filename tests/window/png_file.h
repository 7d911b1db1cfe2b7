#pragma once
// A frame saved as a PNG file, for a person to look at.
#include <filesystem>

#include "frontends/window/frame_renderer.h"

namespace quorvex::testing {

// Throws std::runtime_error when the file cannot be written.
void savePng(const window::Frame& frame, const std::filesystem::path& path);

}  // namespace quorvex::testing
