/*
 * Runs interpreter lines and host commands, measures them, and prints the results as rows. Process
 * timings go through runProcess, which starts the small measuring program and reads seconds and
 * peak memory back over a pipe; runInTurn, runHost and runOurs are built on it. compare runs the
 * two sides alternately and reduces the rounds with spreadOf, and printRow formats what it
 * returns. Errors in the process and directory helpers end the whole benchmark, whereas
 * ScriptedKeys throws NoInputLeft so that its caller can choose an exit status.
 */
#include "support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "machine/dos/drive_config.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/pc/keyboard.h"
#include "machine/programs/registry.h"

// Handed on to the children, so QUORVEX_DRIVES set for the benchmark also reaches the runLine that
// runs inside a child process.
extern char** environ;

namespace quorvex::bench {

namespace {

// Timed waits with no key left end the run after this long: a program that only polls the
// clock would otherwise never end.
constexpr std::int64_t IdleLimitMs = 10000;
constexpr int DefaultRounds = 5;

// std::exit does not unwind the stack, so no caller can catch this and no local object of a caller
// is destroyed.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

// Keeps a pointer and not a copy: describeWait reads the cells as they are when it is called, so
// the video memory must still exist then.
void ScriptedKeys::present(const pc::VideoMemory& video, const pc::PointerView&) {
    shown_ = &video;
    ++presents;
}

// Tells three kinds of wait apart: a poll whose time has come returns at once, a wait with no time
// limit can only be ended by input, and a timed wait may run out. Only waits answered with a key
// or a close are entered in waits.
std::optional<InputEvent> ScriptedKeys::waitEvent(std::optional<std::int64_t> untilMs) {
    std::int64_t now = clock_.milliseconds();
    // A poll (the keep-alive, or draining what came) is no wait for a key.
    if (untilMs && *untilMs <= now) return std::nullopt;
    if (!keys_.empty()) {
        waits.push_back(Clock::now());
        // A key ends the idle stretch, so the limit counts from the first timed wait after the
        // last key.
        idleSince_.reset();
        InputEvent event;
        event.key = keys_.front();
        keys_.pop_front();
        return event;
    }
    if (whenDone_ == WhenDone::Close) {
        // The close is noted like a key, which gives the time taken by the last key an end point.
        waits.push_back(Clock::now());
        InputEvent event;
        event.kind = InputEvent::Kind::Close;
        return event;
    }
    // Nothing can ever end this wait. The message is built before the throw, while the machine and
    // its screen still exist.
    if (!untilMs) throw NoInputLeft(describeWait());
    if (!idleSince_) idleSince_ = now;
    // Checked on entering a wait, not during the sleep below. With idleSince_ at 2000, a timed
    // wait entered at 11999 still sleeps and one entered at 12000 throws.
    if (now - *idleSince_ >= IdleLimitMs) throw NoInputLeft(describeWait());
    // A timed wait (a tone playing out, a pause) passes as it would with no key pressed.
    std::this_thread::sleep_for(std::chrono::milliseconds(*untilMs - now));
    return std::nullopt;
}

std::string ScriptedKeys::describeWait() const {
    std::string text = "the program waits for input the benchmark does not give";
    if (!shown_) return text;
    text += "; the screen:\n";
    for (int row = 1; row <= shown_->rows(); ++row) {
        std::string line;
        for (int column = 1; column <= shown_->columns(); ++column)
            line.push_back(static_cast<char>(shown_->cell(row, column).character));
        // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole row
        // is erased and then left out of the text.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) text += line + '\n';
    }
    return text;
}

std::string namedKey(const std::string& name) {
    if (name == "ESC") return "\x1b";
    if (name == "ENTER") return "\r";
    // The digit check keeps std::stoi from throwing on a name such as "Fx". F1 becomes extended
    // code 59 and F10 becomes 68; "F0" and "F11" pass the check but fall through and are returned
    // unchanged.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int number = std::stoi(name.substr(1));
        if (number >= 1 && number <= 10) return pc::extendedKey(static_cast<char>(58 + number));
    }
    // Any other text is handed over as one key, however long it is.
    return name;
}

std::filesystem::path makeTemporaryDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so pattern must be writable and afterwards holds
    // the name of the new directory.
    if (!mkdtemp(pattern.data())) fail("mkdtemp");
    return pattern;
}

std::filesystem::path makeSearchTree() {
    std::filesystem::path root = makeTemporaryDirectory();
    for (int directory = 0; directory < SearchTreeDirectories; ++directory) {
        char name[32];
        std::snprintf(name, sizeof name, "dir%04d", directory);
        std::filesystem::path path = root / name;
        std::filesystem::create_directory(path);
        for (int index = 0; index < SearchTreeFilesEach; ++index) {
            // One file in ten matches: f00000.txt, f00010.txt and so on. The buffer can be reused
            // here because path already holds its own copy of the directory name.
            std::snprintf(name, sizeof name, "f%05d.%s", index, index % 10 == 0 ? "txt" : "dat");
            int file = ::open((path / name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (file < 0 || ::write(file, "data", 4) != 4) {
                std::perror("creating the files");
                std::exit(1);
            }
            ::close(file);
        }
    }
    return root;
}

void runLine(Frontend& frontend, const std::filesystem::path& root, const std::string& line,
             const std::string& directory) {
    // More drives as the program takes them (an image on A:, say).
    const char* drives = std::getenv("QUORVEX_DRIVES");
    // std::getenv returns null for an unset variable, hence the empty string in its place.
    Machine machine(frontend, dos::parseDriveConfig(drives ? drives : "", root), standInPrograms());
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
    // Larger than any real run, so the first run replaces it; with runs at 0 it is returned as it
    // is.
    double fastest = 1e9;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        action();
        fastest = std::min(fastest, secondsSince(start));
    }
    return fastest;
}

Run runProcess(const std::vector<std::string>& argv, const std::filesystem::path& directory,
               ExitStatus exitStatus) {
    int channel[2];
    // Close-on-exec keeps both pipe ends out of the child; the duplicate made on descriptor 3
    // below does not carry the flag and is the one that survives.
    if (pipe2(channel, O_CLOEXEC) != 0) fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // Output is discarded so that a terminal's speed does not enter the timing; standard error
    // still shows.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 3);
    // The casts only satisfy the signature, as posix_spawn does not change the strings. The
    // pointers lead into argv, which must stay unchanged until the child is started.
    std::vector<char*> words{const_cast<char*>(QUORVEX_MEASURE)};
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    // Lines printed so far come out before anything the child writes to standard error.
    std::fflush(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, words[0], &actions, nullptr, words.data(), environ) != 0)
        fail(std::string("cannot start ") + argv.front());
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    char text[64] = {};
    // The parent's write end has to be closed by now, or this would block forever if the child
    // ended without reporting. The report is one short write, so a single read gets it whole, and
    // the spare zero byte ends the string.
    ssize_t got = ::read(channel[0], text, sizeof text - 1);
    ::close(channel[0]);
    int status = 0;
    // Only a signal that kills quorvex_measure itself is seen here. One that kills the measured
    // program comes back as 128 plus its number, 139 for signal 11, and so fails below even with
    // ExitStatus::Any.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        fail(argv.front() + " ... " + argv.back());
    // quorvex_measure's own failures are 125 and above; the program's status is its own.
    if (WEXITSTATUS(status) != 0 &&
        (exitStatus == ExitStatus::MustBeZero || WEXITSTATUS(status) >= 125))
        fail(argv.front() + " ... " + argv.back());
    Run run;
    long kilobytes = 0;
    if (got <= 0 || std::sscanf(text, "%lf %ld", &run.seconds, &kilobytes) != 2) fail(argv.back());
    run.peakMegabytes = megabytes(kilobytes);
    return run;
}

// The commands run one after another, so times add up while the peak is the largest one: 0.2 s at
// 10 MB and 0.3 s at 30 MB give 0.5 s and 30 MB.
Run runInTurn(const std::vector<std::vector<std::string>>& commands) {
    Run all;
    for (const std::vector<std::string>& argv : commands) {
        Run one = runProcess(argv);
        all.seconds += one.seconds;
        all.peakMegabytes = std::max(all.peakMegabytes, one.peakMegabytes);
    }
    return all;
}

void runHost(const std::vector<std::string>& argv) {
    runProcess(argv);
}

std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        paths.push_back(entry.path().string());
    // The iterator's order is unspecified; sorting gives the same argument order on each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Nothing is escaped, so the path must not hold a single quote.
std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Only builds the command. The directory is listed now, so files added to it before the command
// runs are not included.
std::vector<std::string> mcopyInto(const std::filesystem::path& image,
                                   const std::filesystem::path& directory,
                                   const std::vector<std::string>& options) {
    std::vector<std::string> argv{"mcopy"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-i", image.string()});
    for (std::string& path : entriesOf(directory)) argv.push_back(std::move(path));
    argv.push_back("::");
    return argv;
}

Run runOurs(const std::filesystem::path& root, const std::string& line,
            const std::string& directory, const std::vector<std::string>& keys) {
    // The directory is passed even when empty, to keep the line in its position. The keys go as
    // names and are turned into codes by namedKey in the child.
    std::vector<std::string> argv{QUORVEX_RUN_LINE, root.string(), directory, line};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return runProcess(argv);
}

int rounds() {
    const char* text = std::getenv("QUORVEX_BENCH_ROUNDS");
    int count = text ? std::atoi(text) : DefaultRounds;
    // std::atoi gives 0 for text that is no number, which becomes one round.
    return std::max(1, count);
}

// Takes a copy, so sorting leaves the caller's order alone. For 4, 1, 3, 2 the middle index is 2
// and the median (2 + 3) / 2 = 2.5.
Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

// Each round pairs both sides, so a change in the host's load tends to touch both halves of a
// ratio. The ratio reported is the median of the rounds' ratios, not the ratio of the medians: 1,
// 4, 3 s against 2, 2, 3 s gives 0.5, 2, 1 and so 1, where the medians would give 1.5.
Comparison compare(const std::function<Run()>& ours, const std::function<Run()>& host,
                   const std::function<void(Side)>& prepare) {
    std::vector<double> ratios, oursSeconds, hostSeconds;
    Comparison comparison;
    for (int round = 0; round < rounds(); ++round) {
        if (prepare) prepare(Side::Ours);
        Run mine = ours();
        if (prepare) prepare(Side::Host);
        Run theirs = host();
        ratios.push_back(mine.seconds / theirs.seconds);
        oursSeconds.push_back(mine.seconds);
        hostSeconds.push_back(theirs.seconds);
        comparison.oursPeak = std::max(comparison.oursPeak, mine.peakMegabytes);
        comparison.hostPeak = std::max(comparison.hostPeak, theirs.peakMegabytes);
    }
    comparison.ratio = spreadOf(ratios);
    comparison.ours = spreadOf(oursSeconds);
    comparison.host = spreadOf(hostSeconds);
    return comparison;
}

void printRow(const std::string& bench, const std::string& what, const Comparison& comparison,
              const std::string& ours, const std::string& host, double goal) {
    std::string goalText;
    if (goal > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "; goal <= %.2g", goal);
        goalText = text;
    }
    // A side run inside this process has no peak of its own.
    char peaks[128];
    if (comparison.oursPeak > 0) {
        std::snprintf(peaks, sizeof peaks, "; peak memory %s %.1f MB, %s %.1f MB", ours.c_str(),
                      comparison.oursPeak, host.c_str(), comparison.hostPeak);
    } else {
        std::snprintf(peaks, sizeof peaks, "; peak memory %s %.1f MB", host.c_str(),
                      comparison.hostPeak);
    }
    // The ratio may differ from the quotient of the two times printed beside it, since each is a
    // median of its own. rounds() reads the environment again, so the variable must not change
    // after compare.
    std::printf("%s: %s: %s %.3f s, %s %.3f s, ratio %.2f (%.2f-%.2f over %d rounds%s)%s\n",
                bench.c_str(), what.c_str(), ours.c_str(), comparison.ours.median, host.c_str(),
                comparison.host.median, comparison.ratio.median, comparison.ratio.least,
                comparison.ratio.most, rounds(), goalText.c_str(), peaks);
    std::fflush(stdout);
}

void printMemoryRow(const std::string& bench, const std::string& what, double oursPeak,
                    double hostPeak, const std::string& host, double goalMegabytes) {
    std::string goalText;
    if (goalMegabytes > 0) {
        char text[48];
        std::snprintf(text, sizeof text, " (goal <= %.0f MB)", goalMegabytes);
        goalText = text;
    }
    std::printf("%s: %s: peak memory ours %.1f MB%s, %s %.1f MB, ratio %.2f\n", bench.c_str(),
                what.c_str(), oursPeak, goalText.c_str(), host.c_str(), hostPeak,
                oursPeak / hostPeak);
    std::fflush(stdout);
}

// Takes a getrusage selector: RUSAGE_SELF gives this process's peak so far, RUSAGE_CHILDREN that
// of the largest child already waited for.
double peakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return megabytes(usage.ru_maxrss);
}

double megabytes(long kilobytes) {
    return static_cast<double>(kilobytes) / 1024.0;
}

// The first field is the one-minute average; 0 also stands for a file that cannot be read.
double loadAverage() {
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = 0;
        std::fclose(file);
    }
    return load;
}

// The process must still exist: without its stat file the text is empty and substr throws.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    // The text now starts at field 3, the state. Fields 14 and 15 are user and system time in
    // clock ticks, so 250 and 50 at 100 ticks a second give 3.0 s.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stoll(field);
        if (number == 15) system = std::stoll(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string peakMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Position 6 is just past "VmHWM:", so the padding is skipped and the value keeps its
        // unit, as in "1234 kB".
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 6));
    }
    return "unknown";
}

}  // namespace quorvex::bench
