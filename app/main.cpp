// Quorvex in a terminal: the drives from QUORVEX_DRIVES over the current directory, the
// machine on a terminal front end, and the shell on the machine.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

#include "frontends/terminal/terminal_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "shell/run_program.h"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitBadConfiguration = 2;

}  // namespace

int main() {
    quorvex::dos::DriveConfig drives;
    try {
        const char* configured = std::getenv("QUORVEX_DRIVES");
        drives = quorvex::dos::parseDriveConfig(configured ? configured : "",
                                                std::filesystem::current_path());
    } catch (const quorvex::dos::DriveConfigError& error) {
        std::cerr << error.what() << '\n';
        return ExitBadConfiguration;
    } catch (const std::filesystem::filesystem_error& error) {
        std::cerr << "quorvex: " << error.what() << '\n';
        return ExitBadConfiguration;
    }
    try {
        quorvex::TerminalFrontend frontend;
        quorvex::Machine machine(frontend, drives);
        quorvex::runProgram(machine);
    } catch (const quorvex::FrontendClosed&) {
        // The terminal went away: nothing is left to show anything on.
    } catch (const std::exception& error) {
        // The frontend is gone by now, so the message lands on the restored terminal.
        std::cerr << "quorvex: " << error.what() << '\n';
        return ExitFailure;
    }
    return ExitSuccess;
}
