// The handles of the running program and the bytes that pass through them: files, and the
// devices (the standard streams, which follow the interpreter's redirection, the console,
// NUL, AUX and PRN).
#include "machine/ascii.h"
#include "machine/dos/kernel/services.h"
#include "machine/dos/new_name.h"

namespace quorvex::dos::kernel {

namespace {

// Cuts after the last backslash, slash or colon, so "C:NUL" gives "NUL" and a path ending in a
// separator gives an empty name. The view still points into the caller's text.
std::string_view lastPart(std::string_view path) {
    std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One key of the console: its character, the extended keys' code 0 then their scan code.
char consoleKey(KernelState& state, Device device) {
    // The second half of an extended key goes out before any new key is fetched, so one such key
    // takes two calls.
    if (state.pendingScanCode) {
        char scan = *state.pendingScanCode;
        state.pendingScanCode.reset();
        return scan;
    }
    Process& process = state.process();
    std::string key = device == Device::StandardStreams ? process.readInput() : process.waitKey();
    if (key.empty()) return '\x1A';  // the end of redirected input
    if (key.size() > 1) state.pendingScanCode = key[1];
    return key[0];
}

void echo(KernelState& state, Device device, std::string_view text) {
    if (device == Device::StandardStreams) {
        state.process().writeOutput(text);
    } else {
        state.process().teletype().write(text);
    }
}

}  // namespace

std::string pathAt(KernelState& state, std::uint16_t segment, std::uint16_t offset,
                   DiskAccess access) {
    std::string path = state.memory.readString(segment, offset, '\0', 128);
    // Noted before the disk is touched: if the drive turns out not ready, serveDos hands both
    // values to the critical error handler. Drives count from 0, so "b:X" gives 1.
    state.access = access;
    state.accessDrive.reset();
    if (path.size() >= 2 && path[1] == ':') {
        state.accessDrive = asciiUpper(path[0]) - 'A';
    } else {
        state.accessDrive = state.dos().currentDrive();
    }
    return path;
}

// Goes from the handle to the current program's handle table, and from the number there to the
// open entry, which stays owned by state.files.
OpenEntry& entryOf(KernelState& state, int handle) {
    HandleTable handles(state.memory, state.currentPsp);
    OpenEntry* entry = state.files.find(handles.entry(handle));
    if (!entry) throw DosFailure{DosError::InvalidHandle};
    // Devices leave the drive unset, so a failure on one never raises a critical error.
    if (entry->device == Device::File) {
        state.accessDrive = entry->drive;
    }
    return *entry;
}

int addHandle(KernelState& state, std::unique_ptr<OpenEntry> entry) {
    HandleTable handles(state.memory, state.currentPsp);
    // The free slot is sought first: should that throw, nothing has been added to the file table.
    int handle = handles.freeHandle();
    handles.set(handle, state.files.add(std::move(entry)));
    return handle;
}

// Gives null for an ordinary file name, so the caller can go on to the disk. The directory part
// plays no role in the match.
std::unique_ptr<OpenEntry> deviceNamed(std::string_view path) {
    std::string_view name = lastPart(path);
    if (!isDeviceName(name)) return nullptr;
    std::string base = upperCase(name.substr(0, name.find('.')));
    while (base.ends_with(' ')) base.pop_back();
    auto entry = std::make_unique<OpenEntry>();
    entry->path = base;
    entry->mode = 2;
    if (base == "CON") {
        entry->device = Device::Console;
    } else if (base == "AUX" || base.starts_with("COM")) {
        entry->device = Device::Auxiliary;
    } else if (base == "PRN" || base.starts_with("LPT")) {
        entry->device = Device::Printer;
    } else {
        // Whatever else isDeviceName accepts ends here and behaves as NUL.
        entry->device = Device::Null;
    }
    return entry;
}

// The limit `most` counts the carriage return, which is not part of the result: 128 allows 127
// characters.
std::string readConsoleLine(KernelState& state, std::size_t most, Device device, Device echoTo) {
    std::string line;
    for (;;) {
        char key = consoleKey(state, device);
        if (key == '\r') break;
        bool typed = device != Device::StandardStreams || !state.process().inputRedirected();
        // A typed Ctrl+Z passes this test and is stored in the line like a character.
        if (key == '\x1A' && !typed) break;  // the end of redirected input
        // The scan code must be fetched too, or it would enter the line as a letter: the left
        // arrow's 4Bh would read as "K".
        if (key == '\0') {
            consoleKey(state, device);  // an extended key edits nothing here
            continue;
        }
        if (key == '\b' || key == '\x7F') {
            if (!line.empty()) {
                line.pop_back();
                echo(state, echoTo, "\b \b");
            }
            continue;
        }
        if (key == '\x1B') {  // the line is dropped and typed again below
            line.clear();
            echo(state, echoTo, "\\\r\n");
            continue;
        }
        // Tested after the editing keys, so Enter, Backspace and Esc still work on a full line.
        if (line.size() + 1 >= most) {
            state.process().bell();
            continue;
        }
        line += key;
        echo(state, echoTo, key == '\x1A' ? std::string_view("^Z") : std::string_view(&key, 1));
    }
    // Only the carriage return is echoed; readEntry adds the line feed itself.
    echo(state, echoTo, "\r");
    return line;
}

// An empty result for a nonzero count stands for the end of the input.
std::string readEntry(KernelState& state, OpenEntry& entry, std::size_t count) {
    Process& process = state.process();
    switch (entry.device) {
        case Device::File:
            return entry.file.read(count);
        case Device::Null:
        case Device::Auxiliary:
        case Device::Printer:
            return {};
        case Device::StandardStreams:
        case Device::Console:
            break;
    }
    // Redirected input is passed on byte by byte, without echo or line editing, and comes back
    // short when it runs out.
    if (entry.device == Device::StandardStreams && process.inputRedirected()) {
        std::string bytes;
        while (bytes.size() < count) {
            std::string character = process.readInput();
            if (character.empty()) break;
            bytes += character[0];
        }
        return bytes;
    }
    // A raw read waits until `count` bytes are there. An extended key fills two of them, and its
    // scan code may be left for the next read.
    if (entry.raw) {
        std::string bytes;
        while (bytes.size() < count) bytes += consoleKey(state, entry.device);
        return bytes;
    }
    // A cooked read takes a whole line, then gives it out as the reads ask. What is typed
    // shows on the screen, not in the output a redirection took.
    if (state.consoleLine.empty()) {
        std::string line = readConsoleLine(state, 128, entry.device, Device::Console);
        echo(state, Device::Console, "\n");
        // Only a Ctrl+Z at the start of the line ends the input; further along it is handed over
        // as data.
        if (line.starts_with('\x1A')) return {};  // Ctrl+Z: the end of the input
        // With the line end added, a bare Enter gives two bytes and can't be taken for the end of
        // the input.
        state.consoleLine = line + "\r\n";
    }
    // With "DIR" typed and 2 bytes asked for, this gives "DI" and keeps "R" and the line end for
    // the next read, which then needs no key.
    std::string bytes = state.consoleLine.substr(0, count);
    state.consoleLine.erase(0, bytes.size());
    return bytes;
}

void writeEntry(KernelState& state, OpenEntry& entry, std::string_view bytes) {
    Process& process = state.process();
    switch (entry.device) {
        case Device::File:
            entry.file.write(bytes);
            // Reached only when the write did not throw.
            entry.written = true;
            return;
        case Device::StandardStreams:
            process.writeOutput(bytes);
            return;
        case Device::Console:
            process.teletype().write(bytes);
            return;
        case Device::Null:
        case Device::Auxiliary:
        case Device::Printer:
            // The bytes are dropped and the write still counts as done.
            return;
    }
}

}  // namespace quorvex::dos::kernel
