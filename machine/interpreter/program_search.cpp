/*
 * Turns a command word into the full path of a program file and the way to run it. The word is
 * first checked for wildcards and a foreign extension, then expanded into places, and each place
 * into candidate names. The first candidate that exists as a file is parsed by DOS and classified;
 * no later one is looked at.
 */
#include "machine/interpreter/program_search.h"

#include <array>
#include <vector>

#include "machine/dos/pattern.h"
#include "machine/failure.h"
#include "machine/host/host_program.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_target.h"

namespace quorvex::interpreter {

namespace {
// The order is the precedence within one place: RUN.COM hides RUN.EXE, which hides RUN.BAT.
constexpr std::array<std::string_view, 3> ProgramExtensions = {"COM", "EXE", "BAT"};

std::string_view lastPart(std::string_view name) {
    std::size_t slash = name.find_last_of("\\:");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The extension of the last part in capitals, "" when there is none.
std::string extensionOf(std::string_view name) {
    // Only the last part is searched, so the dot in "C:\A.B\RUN" gives no extension.
    std::string_view last = lastPart(name);
    std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? "" : upperCase(last.substr(dot + 1));
}

bool isProgramExtension(std::string_view extension) {
    for (std::string_view known : ProgramExtensions)
        if (extension == known) return true;
    return false;
}

// The places to look, in order: as typed (the current directory for a bare name), then PATH.
std::vector<std::string> searchPlaces(const dos::Environment& environment, std::string_view name) {
    std::vector<std::string> places{std::string(name)};
    // A name with a drive or directory is looked for just there, never along PATH.
    if (name.find_first_of("\\:") != std::string_view::npos) return places;
    std::string path = environment.get("PATH").value_or("");
    std::size_t start = 0;
    // With "A;B" start goes 0, 2, 4 and stops past the size of 3. An empty PATH gets one pass,
    // whose empty entry is skipped.
    while (start <= path.size()) {
        std::size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string entry = trimmed(std::string_view(path).substr(start, end - start));
        if (!entry.empty()) places.push_back(joinPath(entry, name));
        start = end + 1;
    }
    return places;
}

bool isFile(const dos::Dos& dos, const std::string& path) {
    try {
        auto entry = dos.stat(path);
        // A directory called RUN.COM is passed over, and the search goes on.
        return entry && !entry->attributes.directory;
    } catch (const Failure&) {
        return false;  // a drive on the path that is not ready or not there
    }
}

ProgramKind kindOf(dos::Dos& dos, const dos::ParsedPath& path) {
    if (dos.driveKind(path.drive) == dos::DriveMapping::Kind::System) return ProgramKind::StandIn;
    std::string text = path.text();
    // Decided by name alone; the host file is classified just for the other extensions.
    if (extensionOf(text) == "BAT") return ProgramKind::Batch;
    switch (host::classifyHostFile(dos, text)) {
        case host::HostFileKind::Program:
            return ProgramKind::Host;
        case host::HostFileKind::DosProgram:
            return ProgramKind::DosProgram;
        case host::HostFileKind::Other:
            break;
    }
    return ProgramKind::Foreign;
}
}  // namespace

std::optional<ProgramFile> findProgramFile(dos::Dos& dos, const dos::Environment& environment,
                                           std::string_view name) {
    if (name.empty() || dos::hasWildcards(name)) return std::nullopt;
    std::string extension = extensionOf(name);
    // "README.TXT" ends here without a disk being touched.
    if (!extension.empty() && !isProgramExtension(extension)) return std::nullopt;
    // Places come before extensions: RUN.BAT in the current directory wins over RUN.COM on PATH.
    for (const std::string& place : searchPlaces(environment, name)) {
        std::vector<std::string> candidates;
        if (extension.empty()) {
            for (std::string_view known : ProgramExtensions)
                candidates.push_back(place + "." + std::string(known));
        } else {
            candidates.push_back(place);
        }
        for (const std::string& candidate : candidates) {
            if (!isFile(dos, candidate)) continue;
            dos::ParsedPath path = dos.parse(candidate);
            return ProgramFile{path.text(), kindOf(dos, path)};
        }
    }
    return std::nullopt;
}

}  // namespace quorvex::interpreter
