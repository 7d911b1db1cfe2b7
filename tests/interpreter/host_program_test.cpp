// Host programs run from the interpreter: in an 80x25 terminal on the machine's screen, with
// their arguments, their directory and keys from the machine's keyboard.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "interpreter/interpreter_fixture.h"

namespace quorvex::testing {
namespace {

// Sets (or, given "", unsets) an environment variable while it lives.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (*value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class HostProgramTest : public InterpreterTest {
  protected:
    void hostScript(const std::string& name, const std::string& body) {
        std::filesystem::path path = tree.file(name, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }
};

TEST_F(HostProgramTest, AnExecutableScriptRunsWithItsArgumentsOnThe80x25Screen) {
    hostScript("GO.COM", "echo \"GO RAN WITH [$1] [$2]\"\nprintf 'in %s\\n' \"$(pwd)\"\n");
    run("GO.COM X \"two words\"");
    EXPECT_EQ(video().mode(), pc::VideoMode::Text80x25);
    EXPECT_TRUE(screenShows("GO RAN WITH [X] [two words]")) << screen();
    EXPECT_TRUE(screenShows("in " + std::filesystem::canonical(tree.root()).string())) << screen();
}

// A host binary with a program's name runs as well as a script does.
TEST_F(HostProgramTest, AHostBinaryRuns) {
    std::filesystem::copy_file("/bin/echo", tree.root() / "SAY.EXE");
    run("SAY binary words");
    EXPECT_TRUE(screenShows("binary words")) << screen();
}

TEST_F(HostProgramTest, ItsOutputFollowsWhatTheScreenShowedAndItsColoursShow) {
    hostScript("GO.COM", "printf 'plain \\033[31mred\\033[1;32m green\\033[0m\\n'\n");
    tree.file("BOTH.BAT", "@ECHO before\r\n@GO\r\n@ECHO after\r\n");
    video().setMode(pc::VideoMode::Text80x25);  // as RUN leaves it: nothing to switch
    run("BOTH");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"before", "plain red green", "after"}))
        << screen();
    EXPECT_EQ(video().cell(2, 1).colour, 7);
    EXPECT_EQ(video().cell(2, 7).colour, 4);    // red
    EXPECT_EQ(video().cell(2, 11).colour, 10);  // bold green: light green
}

TEST_F(HostProgramTest, KeysOfTheMachinesKeyboardReachTheProgram) {
    hostScript("ASK.COM", "printf 'name? '\nread answer\necho \"hello $answer\"\n");
    script.type("Ann\r", 200);
    run("ASK");
    EXPECT_TRUE(screenShows("hello Ann")) << screen();
}

TEST_F(HostProgramTest, TheExitCodeIsTheErrorLevel) {
    hostScript("FAIL.COM", "exit 3\n");
    tree.file("CHECK.BAT",
              "@FAIL\r\n@IF ERRORLEVEL 4 ECHO four\r\n@IF ERRORLEVEL 3 ECHO three\r\n");
    run("CHECK");
    EXPECT_TRUE(screenShows("three")) << screen();
    EXPECT_FALSE(screenShows("four")) << screen();
}

// One clear line each, nothing of the file on the screen. (A .COM that is no host image is
// DOS machine code, and runs.)
TEST_F(HostProgramTest, FilesThatAreNoProgramAreRefusedWithOneLine) {
    tree.file("TEXT.EXE", "just text\n");
    std::filesystem::path noPermission = tree.file("NOEXEC.COM", "#!/bin/sh\necho ran\n");
    ::chmod(noPermission.c_str(), 0644);
    const std::pair<const char*, const char*> cases[] = {
        {"TEXT.EXE", "Cannot run C:\\TEXT.EXE: not a program for this machine"},
        {"NOEXEC", "Cannot run C:\\NOEXEC.COM: not a program for this machine"},
    };
    for (const auto& [line, message] : cases) {
        run(line);
        EXPECT_EQ(rows(1, 2), (std::vector<std::string>{message, ""})) << line << "\n" << screen();
        EXPECT_EQ(video().mode(), pc::VideoMode::Grid80x60) << line;
    }
}

// A FIFO with a program's name is no program, and looking at it never blocks.
TEST_F(HostProgramTest, AFifoNamedLikeAProgramIsRefused) {
    ASSERT_EQ(::mkfifo((tree.root() / "PIPE.COM").c_str(), 0755), 0);
    run("PIPE");
    EXPECT_EQ(row(1), "Cannot run C:\\PIPE.COM: not a program for this machine") << screen();
}

// A host program on either side of a pipe, or redirected, reads and writes the files between,
// its standard error still on the screen.
TEST_F(HostProgramTest, AHostProgramTakesPipesAndRedirection) {
    hostScript("UPPER.COM", "tr a-z A-Z\necho 'said on the side' >&2\n");
    hostScript("HELLO.COM", "printf 'hello\\nworld\\n'\n");
    tree.file("WORDS.TXT", "pear\r\napple\r\n");
    run("TYPE WORDS.TXT | UPPER | SORT");
    EXPECT_EQ(video().mode(), pc::VideoMode::Grid80x60);
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"said on the side", "APPLE", "PEAR"}))
        << screen();
    run("HELLO | FIND \"wor\"");
    EXPECT_EQ(row(1), "world") << screen();
    run("UPPER < WORDS.TXT > OUT.TXT");
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "PEAR\r\nAPPLE\r\n");
}

TEST_F(HostProgramTest, CtrlCInterruptsTheProgram) {
    hostScript("WAIT.COM", "echo waiting\nsleep 30\necho never\n");
    script.key('\x03', 500);
    run("WAIT");
    EXPECT_TRUE(screenShows("waiting")) << screen();
    EXPECT_FALSE(screenShows("never")) << screen();
}

// Closing the front end ends the program with it, at once.
TEST_F(HostProgramTest, ClosingTheFrontEndEndsTheProgram) {
    hostScript("WAIT.COM", "sleep 30\n");
    script.close(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(run("WAIT"), FrontendClosed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The program's terminal decodes UTF-8, so the program is told UTF-8 whatever the user's locale
// says; its other categories stay the user's (LANG carries an LC_ALL that had to go).
TEST_F(HostProgramTest, TheProgramSpeaksUtf8WhateverTheLocale) {
    struct Row {
        const char* lcAll;
        const char* lang;
        const char* shown;
    };
    const Row rows[] = {
        {"POSIX", "", "[] [C.UTF-8] [POSIX] [UTF-8]"},
        {"", "C", "[] [C.UTF-8] [C] [UTF-8]"},
        {"", "C.UTF-8", "[] [] [C.UTF-8] [UTF-8]"},
        {"C.utf8", "", "[C.utf8] [] [] [UTF-8]"},
    };
    hostScript("SHOW.COM",
               "echo \"[$LC_ALL] [$LC_CTYPE] [$LANG] [$(locale charmap 2>/dev/null)]\"\n");
    for (const Row& row : rows) {
        ScopedEnvironment lcAll("LC_ALL", row.lcAll), lang("LANG", row.lang), ctype("LC_CTYPE", "");
        run("CLS");
        run("SHOW");
        EXPECT_TRUE(screenShows(row.shown)) << row.lcAll << "/" << row.lang << "\n" << screen();
    }
}

}  // namespace
}  // namespace quorvex::testing
