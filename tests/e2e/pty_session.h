#pragma once
// The real binary in a pseudo-terminal, read by a real terminal emulator (libvterm), spoken
// to with the terminal's own bytes.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace quorvex::testing {

// Terminal settings the program switched, as the emulator saw them.
struct TerminalProperties {
    int mouseMode = 0;  // 0 off, else the emulator's mouse reporting mode
    bool alternateScreen = false;
    bool cursorVisible = true;
};

class PtySession {
  public:
    // Starts `binary` with `arguments` in `workingDirectory` on a terminal of the given size.
    // `environment` entries ("NAME=VALUE") are set on top of TERM=xterm-256color and
    // LANG=C.UTF-8. `ignoredSignals` start ignored, as under nohup.
    PtySession(const std::filesystem::path& binary, const std::filesystem::path& workingDirectory,
               int rows, int columns, const std::vector<std::string>& environment = {},
               const std::vector<std::string>& arguments = {},
               const std::vector<int>& ignoredSignals = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Reads what the program writes until `condition` holds; false when the time runs out.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The program's exit status once it ends; none when it is still running after `limit`.
    std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::seconds(30));

    // Row and column from 1, as the emulator shows them; UTF-8.
    std::string text(int row, int column, int length) const;
    std::string row(int row) const;
    // The terminal's (ANSI-ordered) foreground colour index of a cell; -1 for the default or a
    // direct colour. PC colours 10, 13 and 15 keep their numbers; 14 yellow is 11 here.
    int colour(int row, int column) const;
    // The same for the cell's background colour.
    int background(int row, int column) const;
    // Whether the cell is drawn in inverse colours; in bold.
    bool inverse(int row, int column) const;
    bool bold(int row, int column) const;
    // Every row, trimmed, for failure messages.
    std::string dump() const;
    // The first cell (row, column) where `needle` starts, if it is on the screen.
    std::optional<std::pair<int, int>> find(std::string_view needle) const;

    // The emulator reads the program's bytes as ISO-8859-1 from now on, as a terminal of that
    // character set does; call it before the first wait.
    void readLatin1();

    void send(std::string_view bytes);
    // A press and a release of `button` (0 left, 1 middle, 2 right) in SGR mouse reports.
    void click(int row, int column, int button = 0);
    void resize(int rows, int columns);
    // The terminal's line discipline flags as they are now (ICANON, ECHO, ...).
    unsigned localModes() const;
    // Closes the terminal under the program, as closing its window does; nothing more is read.
    void hangUp();

    const std::string& output() const { return output_; }
    const TerminalProperties& properties() const { return properties_; }
    pid_t pid() const { return pid_; }

  private:
    // Feeds what is waiting on the pty to the emulator, waiting up to waitMs for it.
    void pump(int waitMs);
    void reap(int options);

    int master_ = -1;            // the pty's master side
    pid_t pid_ = -1;             // the program
    std::optional<int> status_;  // its exit status once it ended
    int rows_ = 0;               // the emulator's size
    int columns_ = 0;
    VTerm* terminal_ = nullptr;  // the emulator
    VTermScreen* screen_ = nullptr;
    std::string output_;   // every byte the program wrote
    bool latin1_ = false;  // the emulator reads ISO-8859-1, not UTF-8
    TerminalProperties properties_;
};

}  // namespace quorvex::testing
