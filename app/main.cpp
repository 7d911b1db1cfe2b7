// Quorvex: the command line, the drives from QUORVEX_DRIVES and the directory given, the
// machine on a front end, and the shell on the machine.
#include <signal.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/window/window_frontend.h"
#include "frontends/window/window_signals.h"
#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "shell/run_program.h"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitBadConfiguration = 2;

// Everything is checked before a front end touches the terminal, so a mistake costs one line.
quorvex::dos::DriveConfig driveConfig(const quorvex::app::CommandLine& line) {
    const char* configured = std::getenv("QUORVEX_DRIVES");
    quorvex::dos::DriveConfig drives = quorvex::dos::parseDriveConfig(
        configured ? configured : "", std::filesystem::current_path());
    if (!line.directory.empty()) {
        drives[quorvex::dos::DriveC] =
            quorvex::dos::DriveMapping{quorvex::dos::DriveMapping::Kind::Fixed, line.directory};
    }
    return drives;
}

std::unique_ptr<quorvex::Frontend> makeFrontend(const quorvex::app::CommandLine& line) {
    quorvex::frontends::Sound sound = line.sound == quorvex::app::Sound::Off
                                          ? quorvex::frontends::Sound::Quiet
                                          : quorvex::frontends::Sound::On;
    if (line.frontend == quorvex::app::FrontendChoice::Window)
        return std::make_unique<quorvex::WindowFrontend>(sound);
    return std::make_unique<quorvex::TerminalFrontend>(sound);
}

int run(const quorvex::app::CommandLine& line, const quorvex::dos::DriveConfig& drives) {
    try {
        std::unique_ptr<quorvex::Frontend> frontend = makeFrontend(line);
        quorvex::Machine machine(*frontend, drives, quorvex::standInPrograms());
        if (line.speedMips > 0) machine.setInstructionsPerMs(std::int64_t{line.speedMips} * 1000);
        // What a killed run left in the start directory goes before anything is shown.
        if (drives[quorvex::dos::DriveC]) machine.dos().sweepLeftTemporaries("C:\\");
        quorvex::runProgram(machine, line.clicks == quorvex::app::Clicks::Instant
                                         ? quorvex::ClickPace::Instant
                                         : quorvex::ClickPace::Paused);
    } catch (const quorvex::FrontendClosed&) {
        // The terminal went away or the window was closed: nothing is left to show on. A
        // signal that asked the window to end ends the program now that the window is gone.
        if (int ending = quorvex::window::endingSignal()) {
            signal(ending, SIG_DFL);
            raise(ending);
        }
    } catch (const std::exception& error) {
        // The frontend is gone by now, so the message lands on the restored terminal.
        std::cerr << "quorvex: " << error.what() << '\n';
        return ExitFailure;
    }
    return ExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    quorvex::app::CommandLine line;
    quorvex::dos::DriveConfig drives;
    try {
        line = quorvex::app::parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc),
                                              std::getenv("QUORVEX_INSTANT_CLICKS"),
                                              std::getenv("QUORVEX_SPEED"));
        if (line.action == quorvex::app::Action::ShowHelp) {
            std::cout << quorvex::app::usageText();
            return ExitSuccess;
        }
        if (line.action == quorvex::app::Action::ShowVersion) {
            std::cout << quorvex::app::versionText();
            return ExitSuccess;
        }
        drives = driveConfig(line);
    } catch (const quorvex::app::CommandLineError& error) {
        std::cerr << "quorvex: " << error.what() << '\n';
        return ExitBadConfiguration;
    } catch (const quorvex::dos::DriveConfigError& error) {
        std::cerr << "quorvex: " << error.what() << '\n';
        return ExitBadConfiguration;
    } catch (const std::filesystem::filesystem_error& error) {
        std::cerr << "quorvex: " << error.what() << '\n';
        return ExitBadConfiguration;
    }
    return run(line, drives);
}
