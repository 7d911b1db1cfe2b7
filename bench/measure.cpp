// quorvex_measure PROGRAM [ARG...]: runs the program and writes to descriptor 3 how long it
// ran and its peak resident size ("SECONDS KILOBYTES"), its exit status as its own. A process
// records the memory of the one it was started from as its peak when it starts a program, so
// the benchmarks start each side through this small one rather than from their own large
// selves.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 127;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return 126;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[64];
    int length = std::snprintf(line, sizeof line, "%.6f %ld\n", seconds, usage.ru_maxrss);
    if (write(3, line, static_cast<std::size_t>(length)) != length) return 125;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
