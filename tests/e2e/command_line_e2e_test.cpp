// The program's command line, run as a person would type it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Runs the built program as a child process and judges it from outside, by exit status, output
// bytes and what its screen shows. runCaptured gives it plain files in place of a terminal and
// returns everything at once in a Finished. PtySession gives it a terminal that the tests read and
// click while the program runs. The interactive tests wait for an expected text before each click,
// since the program draws in its own time. Each test builds its own TempTree, so no files are
// shared between tests.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with its output and errors in files and no terminal at all.
Finished runCaptured(const TempTree& tree, const std::vector<std::string>& arguments) {
    // Both files lie in the tree's root, so a second run in the same tree truncates them; the
    // earlier Finished keeps its own copy of the bytes.
    std::filesystem::path out = tree.root() / "out.txt";
    std::filesystem::path err = tree.root() / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A read from standard input meets end of file at once instead of waiting on the test runner's
    // input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(QUORVEX_BINARY)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the list by this null. The other pointers borrow from
    // `arguments`, which outlives the call.
    argv.push_back(nullptr);
    pid_t pid = -1;
    Finished finished;
    // When the spawn fails, status stays -1, a value no exit can give, so the callers' checks on
    // it fail.
    if (posix_spawn(&pid, QUORVEX_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // The child must have ended before its files are read below, or they could be cut short.
        waitpid(pid, &status, 0);
        // A death by signal is told apart as a shell does it: exit 2 gives 2, signal 11 gives 139.
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    finished.out = hostBytes(out);
    finished.err = hostBytes(err);
    return finished;
}

TEST(CommandLineEndToEnd, HelpAndVersionPrintAndLeave) {
    TempTree tree;
    Finished help = runCaptured(tree, {"--help"});
    EXPECT_EQ(help.status, 0);
    // With position 0, rfind can match only at the very start, so this asks whether the output
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: quorvex [options] [DIRECTORY]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("QUORVEX_DRIVES"), std::string::npos);
    EXPECT_EQ(help.err, "");
    Finished version = runCaptured(tree, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quorvex 0.1\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLineEndToEnd, MistakesGiveOneLineOnTheErrorsAndStatusTwo) {
    TempTree tree;
    tree.file("plain.txt", "x");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--colour"}, "quorvex: unknown option '--colour' (quorvex --help lists them)\n"},
        {{(tree.root() / "missing").string()},
         "quorvex: no such directory: " + (tree.root() / "missing").string() + "\n"},
        {{(tree.root() / "plain.txt").string()},
         "quorvex: not a directory: " + (tree.root() / "plain.txt").string() + "\n"},
    };
    for (const Case& test : cases) {
        Finished finished = runCaptured(tree, test.arguments);
        EXPECT_EQ(finished.status, 2) << test.message;
        EXPECT_EQ(finished.err, test.message);
        EXPECT_EQ(finished.out, "");
    }
}

TEST(CommandLineEndToEnd, AMistakeLeavesTheTerminalUntouched) {
    TempTree tree;
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--colour"}, std::vector<std::string>{"missing"}}) {
        // A screen of 60 rows by 80 columns, with nothing added to the environment.
        PtySession session(QUORVEX_BINARY, tree.root(), 60, 80, {}, arguments);
        EXPECT_EQ(session.waitExit(), 2);
        EXPECT_NE(session.output().find("quorvex: "), std::string::npos) << session.output();
        // Terminal control sequences begin with ESC, so its absence shows that no colour, cursor
        // or mode change was sent.
        EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << session.output();
        EXPECT_FALSE(session.properties().alternateScreen);
    }
}

TEST(CommandLineEndToEnd, TheDirectoryGivenIsDriveC) {
    // Only `given` holds GIVEN.TXT, so seeing it on C: proves the argument was used and not the
    // starting directory.
    TempTree started;
    TempTree given;
    given.file("GIVEN.TXT", "x");
    PtySession session(QUORVEX_BINARY, started.root(), 60, 80, {}, {given.root().string()});
    ASSERT_TRUE(session.waitUntil([&] {
        // 31 is the length of the expected text; the two must change together.
        return session.text(30, 20, 31) == "CURRENT WORKING DIRECTORY = Z:\\";
    })) << session.dump();
    session.click(18, 9);  // [C]
    // The panel, not the listing it was read from, which may show for a moment.
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("GIVEN.TXT").has_value() && session.find("[-COPY-]").has_value();
    })) << session.dump();
    session.click(10, 40, 2);
    // Without this wait the second click could land on the panel too. The same click leaves the
    // panel first, then ends the program from the drive screen.
    ASSERT_TRUE(session.waitUntil([&] { return session.find("CURRENT WORKING").has_value(); }));
    session.click(10, 40, 2);
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
}

// The window's, the archives' and the host programs' libraries are opened when first used: a
// terminal run that has used none of them has none of them loaded.
TEST(CommandLineEndToEnd, ATerminalRunLoadsNoLibraryItHasNotUsed) {
    TempTree tree;
    tree.file("A.TXT", "x");
    PtySession session(QUORVEX_BINARY, tree.root(), 60, 80, {}, {"--quiet"});
    ASSERT_TRUE(session.waitUntil([&] { return session.find("CURRENT WORKING").has_value(); }))
        << session.dump();
    session.click(18, 9);  // [C]
    ASSERT_TRUE(session.waitUntil([&] { return session.find("A.TXT").has_value(); }))
        << session.dump();
    // The kernel lists what is mapped at the moment of reading, so this must happen while the
    // program still runs.
    std::string maps = hostBytes("/proc/" + std::to_string(session.pid()) + "/maps");
    // An empty or failed read would let every absence check below pass; finding the C library
    // shows the map is real.
    ASSERT_NE(maps.find("libc.so"), std::string::npos) << maps;
    for (const char* library : {"libSDL2", "libzip", "libvterm"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
    session.click(10, 40, 2);
    ASSERT_TRUE(session.waitUntil([&] { return session.find("CURRENT WORKING").has_value(); }));
    session.click(10, 40, 2);
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
}

}  // namespace
}  // namespace quorvex::testing
