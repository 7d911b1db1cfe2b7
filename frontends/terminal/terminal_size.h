#pragma once
// The terminal's size in cells, and the request that asks an xterm-compatible terminal to
// take another (terminals that do not know it ignore it).
#include <optional>
#include <string>

namespace quorvex::terminal {

struct TerminalSize {
    int rows = 0;
    int columns = 0;
    bool operator==(const TerminalSize&) const = default;
};

// What the kernel holds for the terminal on standard output; none when it is no terminal.
std::optional<TerminalSize> kernelTerminalSize();
// The window-size request, CSI 8 ; rows ; columns t.
std::string windowSizeRequest(TerminalSize size);

}  // namespace quorvex::terminal
