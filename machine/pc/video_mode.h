#pragma once
// The video modes and their shapes: one table that video memory, the mouse driver and the
// front ends all read.
namespace quorvex::pc {

enum class VideoMode {
    Grid80x60,        // 640x480, 16 colours, 8x8 font with 60 rows
    Grid80x43,        // 640x350, 16 colours, 8x8 font with 43 rows
    Text80x25,        // 80x25 colour text
    Text40x25,        // 40x25 text (BIOS modes 0 and 1): cells twice as wide
    Text80x50,        // 80x25 text with the 8x8 font: 50 rows
    Graphics320x200,  // 320x200, 256 colours, one byte a pixel; its text in 40x25 cells
};

struct ModeGeometry {
    int columns;      // cells across
    int rows;         // cells down
    int pixelWidth;   // the pixels the mouse driver reports in
    int pixelHeight;  //
    int cellWidth;    // pixels of one cell
    int cellHeight;   // (80x43 leaves 6 pixel rows below its last row)
};

constexpr ModeGeometry geometryOf(VideoMode mode) {
    switch (mode) {
        case VideoMode::Grid80x60:
            return {80, 60, 640, 480, 8, 8};
        case VideoMode::Grid80x43:
            return {80, 43, 640, 350, 8, 8};
        case VideoMode::Text40x25:
            return {40, 25, 640, 200, 16, 8};
        case VideoMode::Text80x50:
            return {80, 50, 640, 400, 8, 8};
        case VideoMode::Graphics320x200:
            return {40, 25, 640, 200, 8, 8};
        case VideoMode::Text80x25:
            break;
    }
    return {80, 25, 640, 200, 8, 8};
}

}  // namespace quorvex::pc
