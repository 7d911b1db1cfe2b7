#include "app/command_line.h"

#include <charconv>

#include <system_error>

namespace quorvex::app {

namespace {

void takeDirectory(CommandLine& line, std::string_view argument) {
    // An empty path means none was taken yet, so even the same directory given twice is refused.
    if (!line.directory.empty())
        throw CommandLineError("more than one directory given ('" + line.directory.string() +
                               "' and '" + std::string(argument) + "')");
    std::filesystem::path directory(argument);
    std::error_code error;
    // This overload reports failure through its result instead of throwing, and it follows
    // symbolic links, so a link to a directory passes.
    std::filesystem::file_status status = std::filesystem::status(directory, error);
    if (!std::filesystem::exists(status))
        throw CommandLineError("no such directory: " + std::string(argument));
    if (!std::filesystem::is_directory(status))
        throw CommandLineError("not a directory: " + std::string(argument));
    // Started in /home/me, "../work" becomes /home/work. The ".." is folded as text, without
    // resolving links.
    line.directory = std::filesystem::absolute(directory, error).lexically_normal();
    if (error)
        throw CommandLineError("cannot use " + std::string(argument) + ": " + error.message());
}

// "max" or 0: no limit; else a whole number of millions of instructions a second.
int speedOf(std::string_view text, std::string_view from) {
    if (text == "max") return 0;
    int mips = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mips);
    if (error != std::errc() || end != text.data() + text.size() || mips < 0 || mips > 100000)
        throw CommandLineError(std::string(from) + " takes millions of instructions a second " +
                               "or max, not '" + std::string(text) + "'");
    return mips;
}

void takeOption(CommandLine& line, std::string_view option) {
    constexpr std::string_view Speed = "--speed=";
    if (option == "--help" || option == "-h") {
        line.action = Action::ShowHelp;
    } else if (option == "--version") {
        if (line.action != Action::ShowHelp) line.action = Action::ShowVersion;
    } else if (option == "--window") {
        line.frontend = FrontendChoice::Window;
    } else if (option == "--terminal") {
        line.frontend = FrontendChoice::Terminal;
    } else if (option == "--quiet") {
        line.sound = Sound::Off;
    } else if (option == "--instant-clicks") {
        line.clicks = Clicks::Instant;
    } else if (option.starts_with(Speed)) {
        line.speedMips = speedOf(option.substr(Speed.size()), "--speed");
    } else {
        throw CommandLineError("unknown option '" + std::string(option) +
                               "' (quorvex --help lists them)");
    }
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments,
                             const char* instantClicksVariable, const char* speedVariable) {
    CommandLine line;
    if (speedVariable != nullptr && *speedVariable != '\0')
        line.speedMips = speedOf(speedVariable, "QUORVEX_SPEED");
    std::string_view instant = instantClicksVariable ? instantClicksVariable : "";
    if (!instant.empty() && instant != "0") line.clicks = Clicks::Instant;
    bool optionsEnded = false;
    for (std::string_view argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            takeOption(line, argument);
        } else {
            takeDirectory(line, argument);
        }
    }
    return line;
}

std::string usageText() {
    return R"(Usage: quorvex [options] [DIRECTORY]
A mouse-driven shell for DOS drives over your own files. DIRECTORY becomes
drive C: (default: the directory quorvex is started in).

Options:
  --terminal   run in this terminal (the default)
  --window     run in a window of its own
  --quiet      no speaker tones
  --instant-clicks
               a click acts at once, not half a second after the press
               (also QUORVEX_INSTANT_CLICKS=1)
  --speed=MIPS the most millions of instructions a second a DOS program
               runs at (default 30; max: as fast as it can; also
               QUORVEX_SPEED=MIPS)
  --help       show this help and leave
  --version    show the version and leave

Drives: A: and B: are removable drives with no disk in them, Z: holds the
built-in programs. QUORVEX_DRIVES maps more, C: included: entries separated
by ';', each X=PATH for a fixed drive, X=removable:PATH for a removable one,
X=image:FILE for a FAT12, FAT16 or FAT32 disk image (a diskette on A: and B:)
or X=partition:N:FILE for partition N of a partitioned image:
  QUORVEX_DRIVES='D=/home/me/projects;A=image:/home/me/disk.img' quorvex

Mouse and keys: a left click picks, a right click or Esc goes back; on the
drive screen either leaves quorvex. Without a mouse, while quorvex waits for
a click the arrow keys move the pointer (PgUp and PgDn ten rows, Home and End
to the ends of the row) and Enter or the space bar clicks.

The screen needs a terminal of 80 columns by 60 rows; quorvex asks a smaller
terminal to grow, and to take its old size back at the end.
)";
}

std::string versionText() {
    // The literals are joined at compile time, so QUORVEX_VERSION must expand to a string literal.
    return "quorvex " QUORVEX_VERSION "\n";
}

}  // namespace quorvex::app
