// DELTREE, FORMAT and CHKDSK as the interpreter runs them, over real trees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/fault_host_calls.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// C: is `tree`, A: the removable drive `diskette`, B: a removable drive with no disk.
class DiskProgramTest : public ::testing::Test {
  protected:
    // Runs before each test, so every test gets its own machine over fresh trees. B: is left out
    // of the drive string, yet the tests expect it to answer as a drive that is not ready, while
    // Q: is an invalid drive.
    void SetUp() override {
        std::string drives =
            "C=" + tree.root().string() + ";A=removable:" + diskette.root().string();
        machine_ = std::make_unique<Machine>(script, dos::parseDriveConfig(drives, tree.root()),
                                             standInPrograms(), host);
        // shows() only sees what is still on the screen, and FormatAnotherFormatsAgain looks for
        // the output of two rounds at once, so a tall mode is set.
        machine_->video().setMode(pc::VideoMode::Grid80x60);
        machine_->dos().setCurrentDrive(dos::DriveC);
    }
    Machine& machine() { return *machine_; }
    // Clears the screen and homes the cursor first, so row(1) is the first line the command wrote
    // and nothing from an earlier run can match. The trees and any unread keys do carry over to
    // the next run.
    void run(std::string_view line) {
        machine().video().clear();
        machine().video().setCursor(1, 1);
        commandInterpreterMain(machine(), "/C " + std::string(line));
    }
    std::string row(int number) { return trimmedRow(machine().video(), number); }
    std::string screen() { return screenDump(machine().video()); }
    // Looks for the text within a single row, counted from 1, so a message that wraps onto a
    // second row has to be checked in pieces.
    bool shows(std::string_view text) {
        for (int number = 1; number <= machine().video().rows(); ++number)
            if (row(number).find(text) != std::string::npos) return true;
        return false;
    }

    // These members are declared before machine_ and so are destroyed after it, which matters
    // because the machine is built over script, host and the two mapped trees.
    FaultHostCalls host;
    TempTree tree;
    TempTree diskette;
    // No drive maps this tree. Only symbolic links made by the tests lead into it, so a change
    // here means a program followed a link.
    TempTree outside;
    ScriptFrontend script;

  private:
    std::unique_ptr<Machine> machine_;
};

// Puts four regular files under OLD at different depths, among them a dot file and a long name
// with spaces, plus KEEP.TXT beside OLD to catch deleting too much.
// DeltreeStopsAtAFileItCannotRemoveAndNamesIt relies on the count of four.
void fillOld(TempTree& tree) {
    tree.file("OLD/A.TXT", "a");
    tree.file("OLD/.hidden", "h");
    tree.file("OLD/SUB/DEEP/B.TXT", "b");
    tree.file("OLD/SUB/long name file.txt", "c");
    tree.file("KEEP.TXT", "keep");
}

TEST_F(DiskProgramTest, DeltreeAsksOnceAndOnlyYDeletes) {
    struct Case {
        const char* line;
        // An empty string means no question is expected.
        const char* keys;
        bool removed;
    };
    // Enter alone counts as a refusal. The switch skips the question in either letter case, even
    // when joined to the name.
    const Case cases[] = {
        {"DELTREE OLD", "y", true},   {"DELTREE OLD", "Y", true},   {"DELTREE OLD", "n", false},
        {"DELTREE OLD", "\r", false}, {"DELTREE /Y OLD", "", true}, {"deltree old/y", "", true},
    };
    for (const Case& test : cases) {
        // Puts back whatever the previous case deleted, so the cases do not depend on each other's
        // outcome.
        fillOld(tree);
        // A read-only file must not stop the deletion. On the host, unlinking needs write
        // permission on the directory, not on the file.
        chmod((tree.root() / "OLD/A.TXT").c_str(), 0444);
        script.type(test.keys);
        run(test.line);
        EXPECT_EQ(fs::exists(tree.root() / "OLD"), !test.removed) << test.line << screen();
        EXPECT_TRUE(fs::exists(tree.root() / "KEEP.TXT"));
        bool asked = *test.keys != 0;
        // rfind with position 0 can only match at the start of the row, so this is a prefix test
        // and the echoed answer may follow the question.
        EXPECT_EQ(row(1).rfind("Delete directory \"OLD\" and all its subdirectories? [yn]", 0) == 0,
                  asked)
            << test.line << screen();
        EXPECT_EQ(shows("Deleting "), test.removed) << test.line << screen();
        // Fails if a typed key was left unread, which would otherwise spill into the next case.
        EXPECT_TRUE(script.finished());
    }
}

TEST_F(DiskProgramTest, DeltreeRemovesALinkAsALinkAndNeverWhatItPointsAt) {
    outside.file("PRECIOUS/DATA.TXT", "precious");
    tree.file("OLD/A.TXT", "a");
    // A walk that entered this link would reach DATA.TXT and delete it in the outside tree.
    fs::create_directory_symlink(outside.root() / "PRECIOUS", tree.root() / "OLD" / "LINKDIR");
    fs::create_symlink(outside.root() / "PRECIOUS" / "DATA.TXT", tree.root() / "OLD" / "LINK.TXT");
    // The target does not exist, so a check that follows links would take this entry for missing
    // and leave OLD not empty.
    fs::create_symlink(tree.root() / "nowhere", tree.root() / "OLD" / "BROKEN");
    run("DELTREE /Y OLD");
    // symlink_status does not follow links. The host removes only an empty directory, so OLD being
    // gone also proves that all three links went.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.root() / "OLD"))) << screen();
    EXPECT_EQ(hostBytes(outside.root() / "PRECIOUS/DATA.TXT"), "precious");
}

TEST_F(DiskProgramTest, DeltreeRefusesWhatItCannotOrMustNotRemove) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"DELTREE", "Required parameter missing"},
        {"DELTREE /Y", "Required parameter missing"},
        {"DELTREE NOTHERE", "Nothing matches NOTHERE: nothing deleted"},
        {"DELTREE NOPE\\X", "Nothing matches NOPE\\X: nothing deleted"},
        {"DELTREE /Y \\", "Cannot delete the root directory of drive C:"},
        {"DELTREE /Y C:\\", "Cannot delete the root directory of drive C:"},
        {"DELTREE /Y Q:\\X", "Invalid drive specification"},
        {"DELTREE /Y B:\\X", "Not ready reading drive B"},
        {"DELTREE /X OLD", "Invalid switch - /X"},
        {"DELTREE /Y Z:\\COMMAND.COM", "Access denied"},
    };
    // Filled once only, since no case may delete anything; each later case also checks that the
    // earlier ones left the tree alone.
    fillOld(tree);
    for (const Case& test : cases) {
        script.type(" ");  // the pause after the message
        run(test.line);
        EXPECT_TRUE(shows(test.message)) << test.line << screen();
        EXPECT_TRUE(fs::exists(tree.root() / "OLD/SUB/DEEP/B.TXT")) << test.line;
    }
}

TEST_F(DiskProgramTest, DeltreeStopsAtAFileItCannotRemoveAndNamesIt) {
    fillOld(tree);
    // The index counts from 0, so the first unlink succeeds and the second fails with EACCES.
    host.failCallOf(dos::HostCall::Unlink, 1, EACCES);
    script.type(" ");
    run("DELTREE /Y OLD");
    host.heal();
    // Only the start of the path is checked, so the test does not depend on which file is met
    // second.
    EXPECT_TRUE(shows("Cannot delete C:\\OLD\\")) << screen();
    EXPECT_TRUE(shows(": Access denied")) << screen();
    EXPECT_TRUE(fs::exists(tree.root() / "OLD")) << screen();
    // The first file went; the stop left the rest as it then stood.
    int left = 0;
    for (auto entry = fs::recursive_directory_iterator(tree.root() / "OLD");
         entry != fs::recursive_directory_iterator(); ++entry)
        left += entry->is_regular_file() ? 1 : 0;
    // Four files were made, one was unlinked before the failure, and three remain.
    EXPECT_EQ(left, 3);
}

// A relative name still names the same tree once the current directory has left it.
TEST_F(DiskProgramTest, DeltreeOfTheCurrentDirectoryOrAParentLeavesItFirst) {
    struct Case {
        const char* current;
        const char* line;
    };
    // Every line names C:\OLD; for example, ..\.. from C:\OLD\SUB\DEEP climbs through SUB to OLD.
    const Case cases[] = {
        {"C:\\OLD\\SUB", "DELTREE /Y C:\\OLD"},
        {"C:\\OLD\\SUB", "DELTREE /Y .."},
        {"C:\\OLD", "DELTREE /Y ."},
        {"C:\\OLD\\SUB\\DEEP", "DELTREE /Y ..\\.."},
    };
    for (const Case& test : cases) {
        fillOld(tree);
        // Must follow fillOld, because the previous case removed the directory being entered.
        machine().dos().changeDirectory(test.current);
        run(test.line);
        EXPECT_FALSE(fs::exists(tree.root() / "OLD")) << test.line << "\n" << screen();
        EXPECT_TRUE(fs::exists(tree.root() / "KEEP.TXT")) << test.line;
        EXPECT_EQ(machine().dos().currentDirectory(dos::DriveC), "\\") << test.line;
    }
}

TEST_F(DiskProgramTest, DeltreeOfAPatternAsksForEachMatch) {
    tree.file("OLD1/A.TXT", "a");
    tree.file("OLD2/A.TXT", "a");
    tree.file("OLDFILE", "f");
    tree.file("NEW/A.TXT", "a");
    // One key for each match in the order asked: y for OLD1, n for OLD2, y for OLDFILE. NEW does
    // not match and takes no key.
    script.type("yny");
    run("DELTREE OLD*");
    EXPECT_FALSE(fs::exists(tree.root() / "OLD1")) << screen();
    EXPECT_TRUE(fs::exists(tree.root() / "OLD2"));
    EXPECT_FALSE(fs::exists(tree.root() / "OLDFILE"));
    EXPECT_TRUE(fs::exists(tree.root() / "NEW"));
    EXPECT_TRUE(shows("Delete file \"OLDFILE\"? [yn] y")) << screen();
}

TEST_F(DiskProgramTest, AProgramsInputAndOutputRedirected) {
    fillOld(tree);
    tree.file("YES.TXT", "y\r\n");
    run("DELTREE OLD < YES.TXT > LOG.TXT");
    EXPECT_FALSE(fs::exists(tree.root() / "OLD")) << screen();
    // The whole log is compared, so the answer read from the file must be echoed after the
    // question and lines must end in CR LF.
    EXPECT_EQ(hostBytes(tree.root() / "LOG.TXT"),
              "Delete directory \"OLD\" and all its subdirectories? [yn] y\r\nDeleting OLD...\r\n");
    EXPECT_EQ(row(1), "") << screen();

    fillOld(tree);
    tree.file("NO.TXT", "n");
    // The answer has no line end here, and >> keeps the earlier log, so the check below searches
    // for the new answer instead of comparing the whole file.
    run("DELTREE OLD <NO.TXT >>LOG.TXT");
    EXPECT_TRUE(fs::exists(tree.root() / "OLD"));
    EXPECT_NE(hostBytes(tree.root() / "LOG.TXT").find("[yn] n\r\n"), std::string::npos);

    // NUL gives nothing to read and keeps nothing written: the question goes unanswered.
    run("DELTREE OLD < NUL > NUL");
    EXPECT_TRUE(fs::exists(tree.root() / "OLD"));
    EXPECT_FALSE(fs::exists(tree.root() / "NUL"));
    EXPECT_EQ(row(1), "") << screen();
    run("DIR > NUL");
    run("DIR > C:\\DOCS\\NUL.TXT");
    EXPECT_FALSE(fs::exists(tree.root() / "NUL.TXT"));
    EXPECT_FALSE(shows("Directory of")) << screen();

    script.type(" ");
    run("DELTREE OLD < MISSING.TXT");
    EXPECT_TRUE(shows("File not found")) << screen();
    EXPECT_TRUE(fs::exists(tree.root() / "OLD"));
}

TEST_F(DiskProgramTest, FormatRefusesEveryFixedDriveAndTouchesNothing) {
    fillOld(tree);
    for (const char* line : {"FORMAT C:/U", "FORMAT C: /F:720 /U", "FORMAT c:"}) {
        script.type(" ");
        run(line);
        EXPECT_TRUE(shows("WARNING, ALL DATA ON NON-REMOVABLE DISK")) << line << screen();
        EXPECT_TRUE(shows("Format terminated.")) << line;
        EXPECT_TRUE(fs::exists(tree.root() / "OLD/SUB/DEEP/B.TXT"));
    }
    // One key for the pause in each of the three runs that follow.
    script.type("   ");
    run("FORMAT Z:");
    EXPECT_TRUE(shows("Format terminated."));
    run("FORMAT /U");
    EXPECT_TRUE(shows("Required parameter missing"));
    run("FORMAT A:/F:999");
    EXPECT_TRUE(shows("Parameter value not allowed - F:999"));
}

TEST_F(DiskProgramTest, FormatEmptiesAMappedDisketteAndGivesTheSizeAsked) {
    struct Case {
        const char* line;
        const char* size;
        const char* total;
        const char* unit;
        const char* units;
    };
    // Total is unit times units: 512 x 2,847 = 1,457,664 and 1,024 x 713 = 730,112. With no size
    // switch the result is 1.44M, and /4 gives 360K.
    const Case cases[] = {
        {"FORMAT A:/U", "1.44M", "1,457,664", "512", "2,847"},
        {"FORMAT A:/F:720 /U", "720K", "730,112", "1,024", "713"},
        {"FORMAT A: /F:1.2", "1.2M", "1,213,952", "512", "2,371"},
        {"FORMAT A:/4 /U", "360K", "362,496", "1,024", "354"},
    };
    for (const Case& test : cases) {
        fillOld(diskette);
        // This throws if LINK already exists, so later cases also need the previous format to have
        // removed the link itself.
        fs::create_directory_symlink(outside.root(), diskette.root() / "LINK");
        outside.file("SAFE.TXT", "safe");
        // Enter starts the format, MYDISK and Enter answer the label question, and n declines
        // another round.
        script.type("\rMYDISK\rn");
        run(test.line);
        // The root stands for the drive, so it must survive while its contents go.
        EXPECT_TRUE(fs::is_directory(diskette.root())) << test.line;
        EXPECT_TRUE(fs::is_empty(diskette.root())) << test.line << screen();
        EXPECT_EQ(hostBytes(outside.root() / "SAFE.TXT"), "safe");
        EXPECT_TRUE(shows("Insert new diskette for drive A:")) << screen();
        EXPECT_TRUE(shows("and press ENTER when ready to format the"));
        EXPECT_TRUE(shows(std::string("Formatting ") + test.size)) << screen();
        EXPECT_TRUE(shows("100 percent completed."));
        EXPECT_TRUE(shows("Volume label (11 characters, ENTER for none)? MYDISK"));
        EXPECT_TRUE(shows(std::string(test.total) + " bytes total disk space")) << screen();
        EXPECT_TRUE(shows(std::string(test.unit) + " bytes in each allocation unit.")) << screen();
        EXPECT_TRUE(shows(std::string(test.units) + " allocation units available on disk."));
        EXPECT_TRUE(shows("Format another (Y/N)?n")) << screen();
        EXPECT_TRUE(script.finished());
    }
}

TEST_F(DiskProgramTest, FormatIsAbandonedByEscAndReportsADriveWithNoDisk) {
    fillOld(diskette);
    // Esc answers the insert prompt; the space is for the pause after the message.
    script.key('\x1b').type(" ");
    run("FORMAT A:/U");
    EXPECT_TRUE(shows("Format terminated.")) << screen();
    EXPECT_TRUE(fs::exists(diskette.root() / "OLD/A.TXT"));

    script.type("\r ");
    run("FORMAT B:/U");
    EXPECT_TRUE(shows("Not ready reading drive B")) << screen();
    EXPECT_TRUE(shows("Format terminated."));
}

TEST_F(DiskProgramTest, FormatAnotherFormatsAgain) {
    fillOld(diskette);
    // Enter starts the round, a second Enter gives no label, and y asks for the next round, which
    // the following line answers in the same way but ends with n.
    script.type("\r\ry");
    script.type("\r\rn");
    run("FORMAT A:");
    EXPECT_TRUE(fs::is_empty(diskette.root()));
    EXPECT_TRUE(shows("Format another (Y/N)?y")) << screen();
    EXPECT_TRUE(shows("Format another (Y/N)?n")) << screen();
    EXPECT_TRUE(script.finished());
}

// The figures a tree should give, counted the way the host holds it.
struct Expected {
    std::uint64_t files = 0, fileBytes = 0, hidden = 0, hiddenBytes = 0, directories = 0;
};

// Rounds up to whole allocation units: 5000 with a unit of 4096 gives 9095 / 4096 = 2 units, or
// 8192. An exact multiple is unchanged and 0 stays 0. The unit must not be zero.
std::uint64_t rounded(std::uint64_t size, std::uint64_t unit) {
    return (size + unit - 1) / unit * unit;
}

// A comma goes in wherever a multiple of three digits is left: 1457664 gets one before index 1 and
// index 4, giving 1,457,664. The index > 0 test keeps 655360 from starting with a comma.
std::string grouped(std::uint64_t number) {
    std::string digits = std::to_string(number), text;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        if (index > 0 && (digits.size() - index) % 3 == 0) text.push_back(',');
        text.push_back(digits[index]);
    }
    return text;
}

TEST_F(DiskProgramTest, ChkdskGivesTheHostsFiguresForAKnownTree) {
    tree.file("A.TXT", std::string(10, 'a'));
    tree.file("DOCS/B.TXT", std::string(5000, 'b'));
    tree.file("DOCS/OLD/C.TXT", std::string(4096, 'c'));
    tree.file(".profile", std::string(100, 'h'));
    // An empty file adds to the hidden count but not to the bytes, hence 2 hidden files but only
    // the 100 bytes rounded up.
    tree.file("DOCS/.cache", "");
    // The link must be neither counted as a directory nor entered, or BIG.BIN would swell the user
    // files.
    fs::create_directory_symlink(outside.root(), tree.root() / "DOCS" / "OUT");
    outside.file("BIG.BIN", std::string(100000, 'x'));
    struct statvfs volume {};
    ASSERT_EQ(statvfs(tree.root().c_str(), &volume), 0);
    // f_blocks is counted in units of f_frsize, not f_bsize, so this is the size to multiply by.
    std::uint64_t unit = volume.f_frsize;
    run("CHKDSK");
    std::string total = grouped(std::uint64_t{volume.f_blocks} * volume.f_frsize);
    EXPECT_TRUE(shows(total + " bytes total disk space")) << screen();
    EXPECT_TRUE(shows(grouped(rounded(100, unit)) + " bytes in 2 hidden files")) << screen();
    // DOCS and DOCS\OLD are charged one unit each; the root is not counted.
    EXPECT_TRUE(shows(grouped(2 * unit) + " bytes in 2 directories")) << screen();
    // Each file is rounded separately before adding: with a 4096 unit this is 4096 + 8192 + 4096 =
    // 16384.
    std::uint64_t user = rounded(10, unit) + rounded(5000, unit) + rounded(4096, unit);
    EXPECT_TRUE(shows(grouped(user) + " bytes in 3 user files")) << screen();
    EXPECT_TRUE(shows(grouped(unit) + " bytes in each allocation unit")) << screen();
    EXPECT_TRUE(shows(grouped(volume.f_blocks) + " total allocation units on disk")) << screen();
    // Free space can change between the statvfs call and the run, so only the wording is checked.
    EXPECT_TRUE(shows("bytes available on disk"));
    EXPECT_TRUE(shows("655,360 total bytes memory"));
    EXPECT_TRUE(shows("bytes free"));

    // No key is typed for these runs, so CHKDSK has to report the error without waiting for one.
    run("CHKDSK B:");
    EXPECT_TRUE(shows("Not ready reading drive B")) << screen();
    run("CHKDSK Q:");
    EXPECT_TRUE(shows("Invalid drive specification")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
