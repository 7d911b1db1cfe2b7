// Real SIGKILLs from outside: each writing command runs in a real Quorvex, at its interpreter's
// prompt or from its panel, and is killed at a random moment and at an injected system call
// (strace's inject=...:signal=SIGKILL). After each kill every file holds its old bytes or its new
// ones, nothing outside the drives changed, no temporary outlives the next use of its directory,
// and an image passes fsck.fat -n but for what the README says a kill can leave.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "machine/dos/dos.h"
#include "machine/dos/drive_config.h"
#include "support/host_run.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int Rows = 60;
constexpr int Columns = 80;
constexpr int ShellButtonColumn = 28;
constexpr std::string_view TemporaryMark = ".~qv";

// Every regular file below `root` by its path from there, with its bytes.
using Files = std::map<std::string, std::string>;

Files filesBelow(const fs::path& root, const fs::path& skip = {}) {
    Files files;
    if (!fs::exists(root)) return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path() == skip) continue;
        files[fs::relative(entry.path(), root).string()] = hostBytes(entry.path());
    }
    return files;
}

// A world for one run: C: is `c`, D: the image `disk.img` (when the case has one), and
// `outside` is reached by no drive.
struct World {
    World() {
        tree.directory("c");
        tree.file("outside/keep.txt", "outside");
    }
    fs::path c() const { return tree.root() / "c"; }
    fs::path image() const { return tree.root() / "disk.img"; }
    HostRun mtools(const std::string& command, const std::string& arguments = "::") const {
        return hostRun(tree.root(), "MTOOLS_SKIP_CHECK=1 " + command + " -i " +
                                        shellWord(image().string()) + " " + arguments);
    }
    // What the image holds, by mtools.
    Files imageFiles() const {
        TempTree copy;
        HostRun copied = mtools("mcopy -s -n -m", ":: " + shellWord(copy.root().string()));
        Files files = filesBelow(copy.root());
        Files named;
        for (auto& [path, bytes] : files) named["D:/" + path] = std::move(bytes);
        return named;
    }
    // Every file of the world: the host's, and the image's.
    Files files(bool withImage) const {
        Files all = filesBelow(tree.root(), image());
        if (withImage && fs::exists(image())) all.merge(imageFiles());
        return all;
    }
    TempTree tree;
};

// A time long past, for every file a case makes: archives made of them come out alike.
const fs::file_time_type Then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

void datedThen(const fs::path& root) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) fs::last_write_time(entry.path(), Then);
}

std::string filled(char character, std::size_t size) {
    return std::string(size, character);
}

// Bytes no two files share, so a misplaced block shows.
std::string patterned(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// A command of the panel, clicked: it starts the write, and tells when the write is done.
struct PanelCommand {
    std::function<void(PtySession&)> start;
    std::function<bool(const PtySession&)> done;
};

struct KillCase {
    const char* name;
    std::function<void(World&)> prepare;
    std::string line;                                  // typed at the prompt
    std::string keys;                                  // typed once the command runs (EDIT's)
    bool image = false;                                // D: is an image
    const char* syscall;                               // the injected kill: the call...
    int when;                                          // ...and its number in the process
    std::optional<PanelCommand> panel = std::nullopt;  // in place of a line at the prompt
};

// The interpreter's prompt is a row of its own again: the line typed has run.
bool promptBack(const PtySession& session) {
    for (int row = 1; row <= Rows; ++row) {
        std::string text = session.row(row);
        text.erase(text.find_last_not_of(' ') + 1);
        if (text == "C:\\>") return true;
    }
    return false;
}

// Drive C:'s panel, from the drive screen.
void openPanel(PtySession& session) {
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(18, 9);  // [C]
    ASSERT_TRUE(session.waitUntil([&] { return session.find("[SHELL-]").has_value(); }))
        << session.dump();
}

// Clicks the command bar's button `button` ("[FILES+]").
void clickButton(PtySession& session, const std::string& button) {
    ASSERT_TRUE(session.waitUntil([&] { return session.find(button).has_value(); }))
        << button << "\n"
        << session.dump();
    std::optional<std::pair<int, int>> at = session.find(button);
    session.click(at->first, at->second + 1);
}

// Opens the directory `name` of the panel shown.
void enterDirectory(PtySession& session, const std::string& name, const std::string& path) {
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "[" + name + "]").has_value(); }))
        << session.dump();
    std::pair<int, int> cell = *panelCell(session, "[" + name + "]");
    session.click(cell.first, cell.second + 1);
    ASSERT_TRUE(session.waitUntil([&] { return headerNames(session, path); })) << session.dump();
}

void openPrompt(PtySession& session) {
    openPanel(session);
    if (::testing::Test::HasFatalFailure()) return;
    session.click(session.find("[SHELL-]")->first, ShellButtonColumn);
    ASSERT_TRUE(session.waitUntil([&] { return promptBack(session); })) << session.dump();
}

std::vector<std::string> environmentOf(const World& world, const KillCase& test) {
    if (!test.image) return {};
    return {"QUORVEX_DRIVES=D=image:" + world.image().string()};
}

// The process strace traces, once it runs.
pid_t traced(pid_t strace) {
    std::ifstream children("/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) +
                           "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

enum class Kill { None, AtRandom, AtCall };

struct Run {
    std::chrono::milliseconds took{};
    bool killed = false;  // the process ended before the line was done
};

// One run of the case's line in a real Quorvex, ended as `kill` says.
Run runCase(World& world, const KillCase& test, Kill kill, std::chrono::milliseconds delay) {
    std::vector<std::string> arguments = {"--quiet"};
    fs::path binary = QUORVEX_BINARY;
    if (kill == Kill::AtCall) {
        std::string call = test.syscall;
        arguments = {
            "-f",           "-qq",
            "-o",           "/dev/null",
            "-e",           "trace=" + call,
            "-e",           "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(test.when),
            QUORVEX_BINARY, "--quiet"};
        binary = "/usr/bin/strace";
    }
    PtySession session(binary, world.c(), Rows, Columns, environmentOf(world, test), arguments);
    Run run;
    if (test.panel) {
        openPanel(session);
    } else {
        openPrompt(session);
    }
    if (::testing::Test::HasFatalFailure()) return run;
    pid_t quorvex = kill == Kill::AtCall ? traced(session.pid()) : session.pid();
    auto start = std::chrono::steady_clock::now();
    if (test.panel) {
        test.panel->start(session);
        start = std::chrono::steady_clock::now();
    } else {
        session.send(test.line);
        // The line is shown as typed before it runs.
        EXPECT_TRUE(session.waitUntil([&] {
            return session.find("C:\\>" + test.line).has_value();
        })) << session.dump();
        session.send("\r");
    }
    if (!test.keys.empty()) {
        session.waitUntil([] { return false; }, 300ms);
        session.send(test.keys);
    }
    if (kill == Kill::AtRandom) {
        session.waitUntil([] { return false; }, delay);
        ::kill(quorvex, SIGKILL);
    }
    bool done = session.waitUntil(
        [&] { return test.panel ? test.panel->done(session) : promptBack(session); }, 60s);
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    run.killed = !done || session.waitExit(0ms).has_value();
    if (kill == Kill::None) {
        EXPECT_TRUE(done) << test.line << "\n" << session.dump();
    }
    if (quorvex > 0) ::kill(quorvex, SIGKILL);
    session.waitExit(10s);
    return run;
}

bool isTemporary(const std::string& path) {
    return fs::path(path).filename().string().starts_with(TemporaryMark);
}

// What the next program to use the drives does with a directory a killed one wrote in:
// lists it, and writes a file into it. Nothing a killed process left may outlive that.
void useDirectoriesAgain(World& world, const Files& files) {
    dos::DriveConfig drives = dos::defaultDriveConfig(world.c());
    dos::Dos next(drives, {"COMMAND.COM"});
    std::set<fs::path> directories;
    for (const auto& [path, bytes] : files)
        if (isTemporary(path)) directories.insert(fs::path(path).parent_path());
    for (const fs::path& directory : directories) {
        fs::path below = fs::relative(directory, "c");
        std::string dos = "C:\\" + (below == "." ? std::string() : below.string() + "\\");
        for (char& character : dos)
            if (character == '/') character = '\\';
        next.listDirectory(dos);
        next.replaceFile(dos + "PROBE.$$$", "");
        next.deleteFiles(dos + "PROBE.$$$");
    }
}

// fsck.fat -n's findings on the image, each as a line; none when it is clean.
std::vector<std::string> checkerFindings(const World& world) {
    HostRun checked =
        hostRun(world.tree.root(), "fsck.fat -n " + shellWord(world.image().string()));
    std::vector<std::string> findings;
    std::istringstream lines(checked.output);
    std::string line;
    std::getline(lines, line);  // its banner
    for (; std::getline(lines, line);)
        if (!line.empty() && line.find(world.image().string() + ":") != 0) findings.push_back(line);
    return findings;
}

// What the README says a kill can leave on an image: clusters no file owns, and FAT copies
// that differ until the next write.
bool leftByAKill(const std::string& finding) {
    for (const char* allowed : {"Reclaimed ", "Leaving filesystem unchanged.",
                                "FATs differ but appear to be intact.", "Using first FAT."})
        if (finding.find(allowed) != std::string::npos) return true;
    return false;
}

// Old bytes or new, nothing outside, no temporary after the next use, a sound image.
void expectOldOrNew(World& world, const KillCase& test, const Files& before, const Files& after,
                    const std::string& how) {
    SCOPED_TRACE(how);
    Files now = world.files(test.image);
    useDirectoriesAgain(world, now);
    now = world.files(test.image);
    std::set<std::string> paths;
    for (const Files* files : {&before, &after, static_cast<const Files*>(&now)})
        for (const auto& [path, bytes] : *files) paths.insert(path);
    for (const std::string& path : paths) {
        EXPECT_FALSE(isTemporary(path)) << path << " outlived the next use of its directory";
        if (isTemporary(path)) continue;
        auto state = [&](const Files& files) {
            auto found = files.find(path);
            return found == files.end() ? std::string("(none)") : found->second;
        };
        std::string shown = state(now);
        EXPECT_TRUE(shown == state(before) || shown == state(after))
            << path << " holds " << shown.size() << " bytes, neither its old "
            << state(before).size() << " nor its new " << state(after).size();
    }
    if (test.image) {
        for (const std::string& finding : checkerFindings(world))
            EXPECT_TRUE(leftByAKill(finding)) << "fsck.fat -n: " << finding;
    }
}

// The case run whole for its new bytes, then killed at two random moments within the first half
// of that run's length (which the wait for its end lengthens) and at its system call.
void killAndCheck(const KillCase& test) {
    World reference;
    test.prepare(reference);
    datedThen(reference.tree.root());
    Files before = reference.files(test.image);
    Run whole = runCase(reference, test, Kill::None, 0ms);
    if (::testing::Test::HasFatalFailure()) return;
    Files after = reference.files(test.image);
    ASSERT_TRUE(before != after) << "the line changed nothing";
    std::mt19937 random(2027);
    std::uniform_int_distribution<long> moment(0, std::max<long>(1, whole.took.count() / 2));
    for (Kill kill : {Kill::AtRandom, Kill::AtRandom, Kill::AtCall}) {
        auto delay = std::chrono::milliseconds(moment(random));
        World world;
        test.prepare(world);
        datedThen(world.tree.root());
        Run killed = runCase(world, test, kill, delay);
        if (::testing::Test::HasFatalFailure()) return;
        std::string how =
            kill == Kill::AtRandom
                ? "killed after " + std::to_string(delay.count()) + " ms"
                : std::string("killed at ") + test.syscall + " number " + std::to_string(test.when);
        if (!killed.killed) how += " (the line ran to its end first)";
        expectOldOrNew(world, test, before, after, how);
    }
}

// Files with their old bytes in `directory` of the world's C:, and their new ones elsewhere.
void manyFiles(World& world, const std::string& directory, int count, std::size_t size,
               unsigned seed) {
    for (int index = 0; index < count; ++index)
        world.tree.file("c/" + directory + "/F" + std::to_string(index) + ".DAT",
                        patterned(size, seed + static_cast<unsigned>(index)));
}

// An archive of `count` files made by the host's zip, as C:\ARC.ZIP.
void hostArchive(World& world, int count, std::size_t size) {
    for (int index = 0; index < count; ++index)
        world.tree.file("stage/E" + std::to_string(index) + ".DAT",
                        patterned(size, 500 + static_cast<unsigned>(index)));
    datedThen(world.tree.root() / "stage");
    HostRun zipped = hostRun(world.tree.root() / "stage", "zip -q -1 -X ../c/ARC.ZIP *.DAT");
    ASSERT_EQ(zipped.status, 0) << zipped.output;
}

void blankImage(World& world) {
    HostRun made = world.mtools("mformat -C -f 1440");
    ASSERT_EQ(made.status, 0) << made.output;
}

// A file of the world's C: put on the image as `imagePath`.
void onImage(World& world, const std::string& imagePath, const std::string& bytes) {
    fs::path staged = world.tree.file("stage/put", bytes);
    HostRun copied = world.mtools("mcopy -o -D o",
                                  shellWord(staged.string()) + " " + shellWord("::" + imagePath));
    ASSERT_EQ(copied.status, 0) << copied.output;
    fs::remove(staged);
}

const char F2[] = "\x1bOQ";

// One table of the writes, each killed at random and at a system call; a write onto the image
// is checked by fsck.fat -n besides.
const std::vector<KillCase>& killCases() {
    static const std::vector<KillCase> cases = {
        {"COPY /Y",
         [](World& w) {
             w.tree.file("c/SRC/BIG.BIN", patterned(6 << 20, 1));
             w.tree.file("c/DST/BIG.BIN", patterned(8 << 20, 2));
         },
         "COPY /Y SRC\\BIG.BIN DST", "", false, "renameat", 1},
        {"many-file COPY",
         [](World& w) {
             manyFiles(w, "MANY", 300, 8192, 10);
             manyFiles(w, "NEW", 100, 5000, 900);
         },
         "COPY /Y MANY\\*.* NEW", "", false, "linkat", 20},
        {"DELTREE",
         [](World& w) {
             manyFiles(w, "GONE", 200, 1000, 20);
             manyFiles(w, "GONE/SUB", 200, 1000, 30);
         },
         "DELTREE /Y GONE", "", false, "unlink", 120},
        {"PKZIP update",
         [](World& w) {
             hostArchive(w, 4, 1 << 20);
             manyFiles(w, "", 6, 1 << 20, 40);
         },
         "PKZIP ARC.ZIP *.DAT", "", false, "renameat", 1},
        {"PKUNZIP -o",
         [](World& w) {
             hostArchive(w, 60, 64 << 10);
             for (int index = 0; index < 60; index += 2)
                 w.tree.file("c/OUT/E" + std::to_string(index) + ".DAT", filled('o', 1000));
         },
         "PKUNZIP -o ARC.ZIP OUT", "", false, "renameat", 10},
        {"EDIT's save", [](World& w) { w.tree.file("c/NOTE.TXT", "old note\r\n"); },
         "EDIT NOTE.TXT", std::string("X") + F2 + "\x1b", false, "renameat", 1},
        {"> into a file",
         [](World& w) {
             w.tree.file("c/BIG.TXT", filled('t', 6 << 20));
             w.tree.file("c/LIST.TXT", filled('l', 8 << 20));
         },
         "TYPE BIG.TXT > LIST.TXT", "", false, "renameat", 1},
        {"FILES+ into a file",
         [](World& w) {
             for (int index = 0; index < 200; ++index)
                 w.tree.file("c/a long name of a file numbered " + std::to_string(index), "x");
             w.tree.file("c/LIST.TXT", filled('l', 100000));
         },
         "", "", false, "renameat", 1,
         PanelCommand{[](PtySession& session) {
                          clickButton(session, "[FILES+]");
                          ASSERT_TRUE(session.waitUntil([&] {
                              return session.find("PRESS A KEY TO CONTINUE").has_value();
                          })) << session.dump();
                          session.send("y");
                          ASSERT_TRUE(session.waitUntil([&] {
                              return session.find("Enter DRIVE\\DIR\\FILENAME").has_value();
                          })) << session.dump();
                          session.send("LIST.TXT\r");
                      },
                      [](const PtySession& session) {
                          return !session.find("Enter DRIVE").has_value() &&
                                 session.find("[FILES+]").has_value();
                      }}},
        {"MOVE",
         [](World& w) {
             manyFiles(w, "SRC", 150, 6000, 80);
             w.tree.directory("c/DST");
         },
         "", "", false, "unlink", 40,
         PanelCommand{[](PtySession& session) {
                          enterDirectory(session, "SRC", "C:\\SRC");
                          clickButton(session, "[TAGALL]");
                          session.waitUntil([] { return false; }, 600ms);
                          clickButton(session, "[-MOVE-]");
                          ASSERT_TRUE(session.waitUntil([&] {
                              return session.find("SELECT TARGET DRIVE THEN DIRECTORY").has_value();
                          })) << session.dump();
                          session.click(18, 9);  // [C]
                          enterDirectory(session, "DST", "C:\\DST");
                          ASSERT_TRUE(session.waitUntil([&] {
                              return session.find("LEFT CLICK HERE TO EXECUTE FILES").has_value();
                          })) << session.dump();
                          session.click(session.find("LEFT CLICK HERE TO EXECUTE FILES")->first,
                                        40);
                          // The copies made, the sources go once the user agrees.
                          ASSERT_TRUE(session.waitUntil([&] {
                              return session.find("DELETED (Y/N)?").has_value();
                          })) << session.dump();
                          session.send("y");
                      },
                      [](const PtySession& session) {
                          // The sources deleted, the target's panel is back.
                          return !session.find("DELETED (Y/N)?").has_value() &&
                                 headerNames(session, "C:\\DST") &&
                                 session.find("[-MOVE-]").has_value();
                      }}},
        {"COPY /Y onto an image",
         [](World& w) {
             blankImage(w);
             onImage(w, "/BIG.BIN", patterned(400 << 10, 3));
             w.tree.file("c/SRC/BIG.BIN", patterned(500 << 10, 4));
         },
         "COPY /Y SRC\\BIG.BIN D:\\", "", true, "pwrite64", 3},
        {"many-file COPY onto an image",
         [](World& w) {
             blankImage(w);
             manyFiles(w, "MANY", 120, 3000, 50);
         },
         "COPY MANY\\*.* D:\\", "", true, "pwrite64", 200},
        {"DELTREE on an image",
         [](World& w) {
             blankImage(w);
             w.mtools("mmd", "::/GONE");
             for (int index = 0; index < 40; ++index)
                 onImage(w, "/GONE/F" + std::to_string(index) + ".DAT",
                         patterned(3000, 60 + static_cast<unsigned>(index)));
         },
         "DELTREE /Y D:\\GONE", "", true, "pwrite64", 30},
        {"PKUNZIP -o onto an image",
         [](World& w) {
             blankImage(w);
             hostArchive(w, 40, 16 << 10);
             for (int index = 0; index < 40; index += 2)
                 onImage(w, "/E" + std::to_string(index) + ".DAT", filled('o', 1000));
         },
         "PKUNZIP -o ARC.ZIP D:\\", "", true, "pwrite64", 60},
        {"> onto an image",
         [](World& w) {
             blankImage(w);
             onImage(w, "/LIST.TXT", filled('l', 300 << 10));
             w.tree.file("c/BIG.TXT", filled('t', 400 << 10));
         },
         "TYPE BIG.TXT > D:\\LIST.TXT", "", true, "pwrite64", 3},
    };
    return cases;
}

class KillEndToEnd : public ::testing::TestWithParam<std::size_t> {};

TEST_P(KillEndToEnd, LeavesOldOrNewBytesNothingOutsideAndASoundImage) {
    killAndCheck(killCases()[GetParam()]);
}

// Each write a test of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Writes, KillEndToEnd, ::testing::Range<std::size_t>(0, killCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             std::string name;
                             for (char character : std::string(killCases()[param.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(character)))
                                     name += character;
                             return name;
                         });

}  // namespace
}  // namespace quorvex::testing
