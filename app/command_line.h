#pragma once
// The program's command line: `quorvex [options] [DIRECTORY]`.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::app {

enum class Action {
    Run,
    ShowHelp,
    ShowVersion,
};

enum class FrontendChoice {
    Terminal,  // the default
    Window,
};

enum class Sound {
    On,
    Off,
};

enum class Clicks {
    Paused,   // the default: half a second after each press before it acts
    Instant,  // --instant-clicks or QUORVEX_INSTANT_CLICKS
};

// Fast enough for any program of the time, slow enough that a delay loop that counts itself
// against one tick of the timer stays inside its 16 bits.
inline constexpr int DefaultSpeedMips = 30;

struct CommandLine {
    Action action = Action::Run;
    FrontendChoice frontend = FrontendChoice::Terminal;
    Sound sound = Sound::On;
    Clicks clicks = Clicks::Paused;
    // Millions of instructions a second a DOS program runs at most; 0: no limit.
    int speedMips = DefaultSpeedMips;
    // What becomes drive C:; empty for the directory the program was started in.
    std::filesystem::path directory;
};

// The message is one line that names what is wrong, e.g. "unknown option '--colour'".
struct CommandLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `arguments` are those after the program's name. A directory given must exist and be one;
// it comes back absolute. `instantClicksVariable` is QUORVEX_INSTANT_CLICKS (null: unset): set
// to anything but "" or "0", clicks act at once. `speedVariable` is QUORVEX_SPEED (null:
// unset), the speed an option --speed=MIPS overrides.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments,
                             const char* instantClicksVariable = nullptr,
                             const char* speedVariable = nullptr);

std::string usageText();
std::string versionText();

}  // namespace quorvex::app
