/*
 * Asks the kernel for the terminal's size, taking a zero row or column count as no answer, and
 * builds the resize request: 25 rows by 80 columns gives ESC [8;25;80t.
 */
#include "frontends/terminal/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace quorvex::terminal {

std::optional<TerminalSize> kernelTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return std::nullopt;
    return TerminalSize{size.ws_row, size.ws_col};
}

std::string windowSizeRequest(TerminalSize size) {
    return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

}  // namespace quorvex::terminal
