// HELP: the commands a line each, and the form and switches of one.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "interpreter_fixture.h"
#include "machine/interpreter/help_command.h"
#include "machine/interpreter/internal_commands.h"

namespace quorvex::testing {
namespace {

using HelpTest = InterpreterTest;

// Every internal command and every program of the system drive but the interpreter itself has
// its topic, listed by HELP on a line that fits the screen.
TEST_F(HelpTest, EveryCommandAndProgramHasItsLine) {
    for (const std::string& name : interpreter::internalCommandNames())
        EXPECT_NE(interpreter::findHelpTopic(name), nullptr) << name;
    for (const dos::Program& program : standInPrograms()) {
        std::string name = program.fileName.substr(0, program.fileName.find('.'));
        if (name == "COMMAND") continue;
        EXPECT_NE(interpreter::findHelpTopic(name), nullptr) << name;
    }
    for (const interpreter::HelpTopic& topic : interpreter::helpTopics())
        for (const std::string& line : topic.usage)
            EXPECT_LT(line.size(), 80u) << topic.names.front() << ": " << line;

    // The list is longer than the prompt's screen: it waits for a key before its first lines
    // scroll away.
    machine().video().setMode(pc::VideoMode::Grid80x43);
    script.key('x');
    run("HELP");
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(screenShows("Press any key to continue . . .")) << screen();
    EXPECT_TRUE(screenShows("PKZIP     Packs files into a zip archive")) << screen();
    for (int number = 1; number <= video().rows(); ++number)
        EXPECT_LT(row(number).size(), 80u) << row(number);
    // Into a file it runs on.
    run("HELP > LIST.TXT");
    EXPECT_NE(hostBytes(tree.root() / "LIST.TXT")
                  .find("CD        Shows or changes the current directory (also CHDIR)"),
              std::string::npos);
}

TEST_F(HelpTest, ANameShowsItsFormAndSwitches) {
    run("help dir");
    EXPECT_EQ(row(1), "DIR: Lists the files and directories of a directory.") << screen();
    EXPECT_EQ(row(3).find("DIR [drive:][path][pattern] [/W]"), 0u);
    EXPECT_TRUE(screenShows("/S  the subdirectories too"));
    run("HELP chdir");
    EXPECT_EQ(row(1), "CD: Shows or changes the current directory.") << screen();
    run("HELP NOSUCH");
    EXPECT_EQ(row(1), "No help for NOSUCH") << screen();
}

// "/?" alone after a command or a program of the system drive is its HELP; a program of the
// user's by such a name is run with it.
TEST_F(HelpTest, SlashQuestionMarkAloneShowsTheHelpOfWhatItFollows) {
    const std::pair<const char*, const char*> cases[] = {
        {"dir /?", "DIR: Lists the files and directories of a directory."},
        {"MD  /? ", "MD: Makes a directory."},
        {"pkzip /?", "PKZIP: Packs files into a zip archive."},
        {"Z:\\FORMAT.COM /?", "FORMAT: Formats a diskette."},
    };
    for (const auto& [line, first] : cases) {
        run(line);
        EXPECT_EQ(row(1), first) << line << "\n" << screen();
    }
    run("DIR /? /W");
    EXPECT_EQ(row(1), "Invalid switch - /?") << screen();
    tree.file("EDIT.BAT", "ECHO mine %1\n");
    run("EDIT /?");
    EXPECT_TRUE(screenShows("mine /?")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
