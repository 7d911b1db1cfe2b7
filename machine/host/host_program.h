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
    Program,     // a host executable: its execute permission, and an ELF binary or a "#!" script
    DosProgram,  // DOS machine code: an "MZ" executable, or a .COM file that is no host image
    Other,       // anything else: no program for this machine
};

// What the program file at a DOS path is; its first bytes are read through DOS. An ELF
// binary or a "#!" script is a host program when it may be executed and nothing otherwise; a
// file that begins "MZ", or any other .COM file, is a DOS program, on any drive.
HostFileKind classifyHostFile(dos::Dos& dos, std::string_view path);

// A command tail as a host program's arguments: words between blanks, double quotes
// grouping blanks into a word and dropped.
std::vector<std::string> hostArguments(std::string_view tail);

// Runs the program to its end on an 80x25 terminal (the text mode is selected when another
// mode is in force) and gives its exit code. What it shows stays on the screen. Ctrl+C goes
// to the program; a closed front end ends it.
int runHostProgram(dos::Process& process, const HostCommand& command);

}  // namespace quorvex::host
