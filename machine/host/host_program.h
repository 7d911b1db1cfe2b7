#pragma once
// Host programs on the machine: which host files can run here, and running one in a
// terminal drawn on the machine's text screen with its keys from the machine's keyboard.
#include <string>
#include <string_view>
#include <vector>

#include "machine/host/host_process.h"

namespace quorvex::dos {
class Dos;
class Process;
}  // namespace quorvex::dos

namespace quorvex::host {

enum class HostFileKind {
    Program,     // a host executable: its execute permission, and a binary or a "#!" script
    DosProgram,  // a DOS program file ("MZ"), which needs a DOS machine
    Other,       // anything else: no program for this machine
};

// What the file at a DOS path of a host drive is; its first bytes are read through DOS.
HostFileKind classifyHostFile(dos::Dos& dos, std::string_view path);

// A command tail as a host program's arguments: words between blanks, double quotes
// grouping blanks into a word and dropped.
std::vector<std::string> hostArguments(std::string_view tail);

// Runs the program to its end on an 80x25 terminal (the text mode is selected when another
// mode is in force) and gives its exit code. What it shows stays on the screen. Ctrl+C goes
// to the program; a closed front end ends it.
int runHostProgram(dos::Process& process, const HostCommand& command);

}  // namespace quorvex::host
