#pragma once
// A host command line run for a test (the host's own tools as oracles): its output, standard
// error included, and its exit status.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvex::testing {

struct HostRun {
    int status = -1;
    std::string output;
};

// A host command line in `directory`, its output and exit status.
inline HostRun hostRun(const std::filesystem::path& directory, const std::string& command) {
    std::string line = "cd '" + directory.string() + "' && LC_ALL=C.UTF-8 " + command + " 2>&1";
    HostRun result;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, got);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A path as one word of a shell's command line.
inline std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (char character : text)
        word += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return word + "'";
}

}  // namespace quorvex::testing
