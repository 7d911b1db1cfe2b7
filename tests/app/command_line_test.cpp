#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace quorvex::app {
namespace {

using Arguments = std::vector<std::string_view>;

// The empty case pins the defaults. The pairs pin precedence: help beats version in either order,
// while of --window and --terminal the last one given wins.
TEST(CommandLine, OptionsAndTheirDefaults) {
    struct Case {
        Arguments arguments;
        Action action;
        FrontendChoice frontend;
        Sound sound;
    } cases[] = {
        {{}, Action::Run, FrontendChoice::Terminal, Sound::On},
        {{"--help"}, Action::ShowHelp, FrontendChoice::Terminal, Sound::On},
        {{"-h"}, Action::ShowHelp, FrontendChoice::Terminal, Sound::On},
        {{"--version"}, Action::ShowVersion, FrontendChoice::Terminal, Sound::On},
        {{"--version", "--help"}, Action::ShowHelp, FrontendChoice::Terminal, Sound::On},
        {{"--help", "--version"}, Action::ShowHelp, FrontendChoice::Terminal, Sound::On},
        {{"--window"}, Action::Run, FrontendChoice::Window, Sound::On},
        {{"--window", "--terminal"}, Action::Run, FrontendChoice::Terminal, Sound::On},
        {{"--terminal", "--window", "--quiet"}, Action::Run, FrontendChoice::Window, Sound::Off},
    };
    for (const Case& test : cases) {
        // Joins the arguments as the failure label, so that a failing row can be told from the
        // others in the loop.
        std::string name;
        for (std::string_view argument : test.arguments) name += std::string(argument) + " ";
        CommandLine line = parseCommandLine(test.arguments);
        EXPECT_EQ(line.action, test.action) << name;
        EXPECT_EQ(line.frontend, test.frontend) << name;
        EXPECT_EQ(line.sound, test.sound) << name;
        EXPECT_TRUE(line.directory.empty()) << name;
    }
}

TEST(CommandLine, InstantClicksComeFromTheOptionOrTheEnvironment) {
    struct Case {
        Arguments arguments;
        const char* variable;
        Clicks clicks;
    } cases[] = {
        {{}, nullptr, Clicks::Paused},
        {{"--instant-clicks"}, nullptr, Clicks::Instant},
        {{}, "1", Clicks::Instant},
        {{}, "yes", Clicks::Instant},
        {{}, "", Clicks::Paused},
        {{}, "0", Clicks::Paused},
        {{"--instant-clicks"}, "0", Clicks::Instant},
    };
    for (const Case& test : cases) {
        std::string name = std::string(test.variable ? test.variable : "(unset)") +
                           (test.arguments.empty() ? "" : " --instant-clicks");
        EXPECT_EQ(parseCommandLine(test.arguments, test.variable).clicks, test.clicks) << name;
    }
}

TEST(CommandLine, TheSpeedComesFromTheOptionOverTheEnvironment) {
    struct Case {
        Arguments arguments;
        const char* variable;
        int mips;
    } cases[] = {
        {{}, nullptr, DefaultSpeedMips}, {{"--speed=8"}, nullptr, 8},   {{}, "12", 12},
        {{"--speed=8"}, "12", 8},        {{"--speed=max"}, nullptr, 0}, {{}, "max", 0},
        {{}, "", DefaultSpeedMips},
    };
    for (const Case& test : cases)
        EXPECT_EQ(parseCommandLine(test.arguments, nullptr, test.variable).speedMips, test.mips)
            << (test.variable ? test.variable : "(unset)");
    for (const char* wrong : {"fast", "-3", "12x", ""}) {
        std::string option = std::string("--speed=") + wrong;
        EXPECT_THROW(parseCommandLine({option}), CommandLineError) << option;
    }
    EXPECT_THROW(parseCommandLine({}, nullptr, "fast"), CommandLineError);
}

TEST(CommandLine, ADirectoryComesBackAbsoluteAfterOrAmongTheOptions) {
    testing::TempTree tree;
    tree.directory("files");
    // The detour through ".." makes the comparison below prove that the path is normalised and not
    // merely handed back.
    std::string path = (tree.root() / "files/../files").string();
    for (const Arguments& arguments :
         {Arguments{path}, Arguments{"--quiet", path}, Arguments{path, "--quiet"}}) {
        CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.directory, tree.root() / "files");
    }
    // Relative to where it starts; after "--" a name that begins with a dash is a directory.
    tree.directory("-dash");
    // The current directory belongs to the whole process, so it is put back before the tree goes
    // out of scope. A failed EXPECT doesn't leave the test, so a mismatch still reaches the
    // restoring line.
    std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(tree.root());
    EXPECT_EQ(parseCommandLine({"files"}).directory, tree.root() / "files");
    EXPECT_EQ(parseCommandLine({"--", "-dash"}).directory, tree.root() / "-dash");
    std::filesystem::current_path(started);
}

TEST(CommandLine, MistakesGiveOneLineNamingThem) {
    testing::TempTree tree;
    tree.file("plain.txt", "x");
    tree.directory("one");
    tree.directory("two");
    // Arguments holds string views, so these paths need named strings that outlive the table.
    std::string missing = (tree.root() / "missing").string();
    std::string plain = (tree.root() / "plain.txt").string();
    std::string one = (tree.root() / "one").string();
    std::string two = (tree.root() / "two").string();
    // The third row shows that an unknown option is an error even after --help.
    struct Case {
        Arguments arguments;
        std::string message;
    } cases[] = {
        {{"--colour"}, "unknown option '--colour' (quorvex --help lists them)"},
        {{"-x"}, "unknown option '-x' (quorvex --help lists them)"},
        {{"--help", "--nope"}, "unknown option '--nope' (quorvex --help lists them)"},
        {{missing}, "no such directory: " + missing},
        {{plain}, "not a directory: " + plain},
        {{one, two}, "more than one directory given ('" + one + "' and '" + two + "')"},
    };
    for (const Case& test : cases) {
        try {
            parseCommandLine(test.arguments);
            // Reached only when the parser accepted the mistake; the loop then goes on with the
            // next case.
            ADD_FAILURE() << test.message;
        } catch (const CommandLineError& error) {
            EXPECT_EQ(error.what(), test.message);
        }
    }
}

TEST(CommandLine, TheUsageNamesTheOptionsDrivesAndKeys) {
    std::string usage = usageText();
    for (const char* part : {"Usage: quorvex [options] [DIRECTORY]", "--help", "--version",
                             "--window", "--terminal", "--quiet", "QUORVEX_DRIVES", "FAT32",
                             "partition:N:FILE", "arrow keys", "Esc", "80 columns by 60 rows"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // It reads on an 80-column terminal.
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    EXPECT_EQ(versionText().rfind("quorvex 0.", 0), 0u);
}

}  // namespace
}  // namespace quorvex::app
