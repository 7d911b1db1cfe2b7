/*
 * Runs a program as the child of a pseudo-terminal and shows its output on a libvterm screen that
 * tests can query. Bytes move only in pump(), which appends them raw to output_, feeds them to the
 * emulator and then checks whether the child has ended. waitUntil() calls it over and over, and
 * send() calls it when the pty takes no input. The cell queries read the emulator as it stands, so
 * they show nothing newer than the last pump. Rows and columns count from 1 here and from 0 in
 * libvterm.
 */
#include "e2e/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "machine/utf8.h"

namespace quorvex::testing {

namespace {

// ISO-8859-1's bytes are the first 256 characters, as the emulator takes them in UTF-8.
std::string utf8OfLatin1(std::string_view bytes) {
    std::string text;
    // Without the cast a signed char such as 0xE9 would be sign-extended to a huge value; with it
    // the byte becomes U+00E9, the two bytes C3 A9.
    for (char byte : bytes) appendUtf8(text, static_cast<unsigned char>(byte));
    return text;
}

int onProperty(VTermProp property, VTermValue* value, void* user) {
    auto* properties = static_cast<TerminalProperties*>(user);
    switch (property) {
        case VTERM_PROP_MOUSE:
            properties->mouseMode = value->number;
            break;
        case VTERM_PROP_ALTSCREEN:
            properties->alternateScreen = value->boolean;
            break;
        case VTERM_PROP_CURSORVISIBLE:
            properties->cursorVisible = value->boolean;
            break;
        default:
            break;
    }
    return 1;
}

// The emulator's answers to the program's queries go back to the program.
void onOutput(const char* bytes, size_t length, void* user) {
    int master = *static_cast<int*>(user);
    while (length > 0) {
        ssize_t written = ::write(master, bytes, length);
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// libvterm keeps the pointer to this table instead of copying it, so the table must outlive every
// session. Callbacks left null are not called.
const VTermScreenCallbacks ScreenCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = onProperty;
    return callbacks;
}();

}  // namespace

PtySession::PtySession(const std::filesystem::path& binary,
                       const std::filesystem::path& workingDirectory, int rows, int columns,
                       const std::vector<std::string>& environment,
                       const std::vector<std::string>& arguments,
                       const std::vector<int>& ignoredSignals)
    : rows_(rows), columns_(columns) {
    terminal_ = vterm_new(rows, columns);
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &ScreenCallbacks, &properties_);
    vterm_screen_reset(screen_, 1);
    // The address is passed, not the value: forkpty fills master_ only further down, and hangUp()
    // later sets it to -1.
    vterm_output_set_callback(terminal_, onOutput, &master_);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // The child leaves by _exit, so the test process's exit handlers and buffered output do
        // not run a second time in it. A failed chdir or execv reaches waitExit() as 126 or 127.
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("QUORVEX_DRIVES");
        // putenv keeps the pointer itself; the strings stay alive until execv copies them. Coming
        // after the setenv calls, an entry may replace TERM or LANG.
        for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
        // An ignored signal stays ignored across execv, while a handler would be reset.
        for (int signalNumber : ignoredSignals) signal(signalNumber, SIG_IGN);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
}

PtySession::~PtySession() {
    // Once status_ is set the child has been reaped and its pid may belong to another process, so
    // it must not be signalled. Otherwise reap(0) blocks until the killed child is gone, leaving
    // no zombie.
    if (!status_) {
        kill(pid_, SIGKILL);
        reap(0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(terminal_);
}

bool PtySession::waitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tested before any reading, so a condition that already holds returns at once, even with
        // a limit of zero.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(50);
        // The child may have written between the last read and its end. One more pump collects
        // that, and the condition then gets its final answer without waiting out the limit.
        if (status_) {
            pump(0);
            return condition();
        }
    }
}

std::optional<int> PtySession::waitExit(std::chrono::milliseconds limit) {
    waitUntil([this] { return status_.has_value(); }, limit);
    return status_;
}

void PtySession::pump(int waitMs) {
    // After hangUp() the descriptor is -1, which poll skips: it just sleeps for waitMs and returns
    // 0, so the reap below still notices the program's end.
    pollfd master{master_, POLLIN, 0};
    int ready = poll(&master, 1, waitMs);
    while (ready > 0) {
        char bytes[8192];
        ssize_t count = ::read(master_, bytes, sizeof bytes);
        if (count <= 0) break;  // EIO: the program has closed the terminal
        output_.append(bytes, static_cast<std::size_t>(count));
        std::string_view read(bytes, static_cast<std::size_t>(count));
        std::string shown = latin1_ ? utf8OfLatin1(read) : std::string(read);
        vterm_input_write(terminal_, shown.data(), shown.size());
        ready = poll(&master, 1, 0);
    }
    if (!status_) reap(WNOHANG);
}

void PtySession::reap(int options) {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs, and status_ stays empty.
    if (waitpid(pid_, &status, options) != pid_) return;
    // A death by signal is reported as a shell does: SIGTERM, 15, gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string PtySession::text(int row, int column, int length) const {
    std::string result;
    // Cells past the right edge are left out: at 80 columns, text(1, 75, 10) returns the six cells
    // 75 to 80.
    for (int at = column; at < column + length && at <= columns_; ++at) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, at - 1}, &cell);
        appendUtf8(result, cell.chars[0] == 0 ? U' ' : cell.chars[0]);
    }
    return result;
}

std::string PtySession::row(int row) const {
    return text(row, 1, columns_);
}

int PtySession::colour(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    // A direct RGB colour has no palette index, so idx is read only after both tests.
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
    return cell.fg.indexed.idx;
}

int PtySession::background(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
    return cell.bg.indexed.idx;
}

bool PtySession::inverse(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.reverse != 0;
}

bool PtySession::bold(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.bold != 0;
}

void PtySession::readLatin1() {
    latin1_ = true;
}

std::string PtySession::dump() const {
    std::string screen;
    for (int at = 1; at <= rows_; ++at) {
        std::string line = row(at);
        // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        screen += std::to_string(at) + (at < 10 ? " |" : "|") + line + "\n";
    }
    return screen;
}

std::optional<std::pair<int, int>> PtySession::find(std::string_view needle) const {
    for (int at = 1; at <= rows_; ++at) {
        // One byte per column: other characters stand as '?'.
        std::string line;
        for (int column = 1; column <= columns_; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{at - 1, column - 1}, &cell);
            std::uint32_t character = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            line.push_back(character < 0x80 ? static_cast<char>(character) : '?');
        }
        // With one byte per column, offset 4 means column 5. A match cannot run over into the next
        // row, and a needle with non-ASCII characters is never found.
        std::size_t found = line.find(needle);
        if (found != std::string::npos) return std::pair{at, static_cast<int>(found) + 1};
    }
    return std::nullopt;
}

void PtySession::send(std::string_view bytes) {
    // In pieces, reading what the program writes meanwhile, so a long burst cannot leave both
    // sides waiting for the other to read.
    constexpr std::size_t Piece = 512;
    while (!bytes.empty()) {
        pollfd master{master_, POLLOUT, 0};
        if (poll(&master, 1, 10) <= 0 || !(master.revents & POLLOUT)) {
            pump(0);
            continue;
        }
        // The pty may take only part of a piece; just the bytes it accepted are dropped from the
        // front.
        ssize_t written = ::write(master_, bytes.data(), std::min(bytes.size(), Piece));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("writing to the pty failed");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtySession::click(int row, int column, int button) {
    // SGR reports put the column before the row: click(18, 9) sends ESC[<0;9;18M, then the same
    // ending in m for the release.
    std::string report = "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
                         std::to_string(row);
    send(report + "M");
    send(report + "m");
}

unsigned PtySession::localModes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes.c_lflag;
}

void PtySession::hangUp() {
    ::close(master_);
    // Keeps the destructor from closing a descriptor number that may since have been reused.
    master_ = -1;
}

void PtySession::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // The emulator takes the new size before the ioctl, which sends SIGWINCH to the program, so
    // the redraw it triggers is read at that size.
    vterm_set_size(terminal_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

}  // namespace quorvex::testing
