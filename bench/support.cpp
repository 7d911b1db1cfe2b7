#include "support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "machine/dos/drive_config.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"

namespace quorvex::bench {

std::filesystem::path makeTemporaryDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void runLine(Frontend& frontend, const std::filesystem::path& root, const std::string& line,
             const std::string& directory) {
    Machine machine(frontend, dos::defaultDriveConfig(root), standInPrograms());
    machine.video().setMode(pc::VideoMode::Grid80x60);
    machine.dos().setCurrentDrive(dos::DriveC);
    if (!directory.empty()) machine.dos().changeDirectory(directory);
    commandInterpreterMain(machine, "/C " + line);
}

void runLine(const std::filesystem::path& root, const std::string& line,
             const std::string& directory) {
    NullFrontend frontend;
    runLine(frontend, root, line, directory);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double bestOf(int runs, const std::function<void()>& action) {
    double fastest = 1e9;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        action();
        fastest = std::min(fastest, secondsSince(start));
    }
    return fastest;
}

void runHost(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

double peakOfChild(const std::function<void()>& work, const std::string& what) {
    std::fflush(nullptr);  // what is buffered is written once, not again by the child
    pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", what.c_str());
        std::exit(1);
    }
    return megabytes(usage.ru_maxrss);
}

double peakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return megabytes(usage.ru_maxrss);
}

double megabytes(long kilobytes) {
    return static_cast<double>(kilobytes) / 1024.0;
}

double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stoll(field);
        if (number == 15) system = std::stoll(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string peakMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 6));
    }
    return "unknown";
}

}  // namespace quorvex::bench
