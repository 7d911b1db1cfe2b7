#pragma once
// The sixteen text colours by their usual names, and the colours that mean the same thing
// wherever the shell shows it.
namespace quorvex::colour {

inline constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                     LightGrey = 7, DarkGrey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11,
                     LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;

// A tagged name on the panel, and the tag-limit warning above it.
inline constexpr int Tagged = White;

}  // namespace quorvex::colour
