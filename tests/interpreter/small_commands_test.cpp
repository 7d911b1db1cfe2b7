// DATE, TIME, TRUENAME, CHOICE and TREE.
#include <chrono>
#include <ctime>

#include "interpreter/interpreter_fixture.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

class SmallCommandsTest : public InterpreterTest {
  protected:
    // Gives the interpreter's return value, which is the code CHOICE sets, and leaves the rows to
    // be checked from the top.
    int runCode(std::string_view line) {
        video().clear();
        video().setCursor(1, 1);
        return commandInterpreterMain(machine(), "/C " + std::string(line));
    }
};

TEST_F(SmallCommandsTest, DateAndTimeShowTheHostsClockAndChangeNothing) {
    // The expected date is worked out from the host's local time, as the command is to show it; a
    // date would read like Thu 02-29-2024.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%a %m-%d-%Y", &local);
    // A bare Enter answers the prompt with nothing, so the command ends after its two rows.
    script.type("\r");
    run("DATE");
    EXPECT_EQ(rows(1, 2), (std::vector<std::string>{std::string("Current date is ") + today,
                                                    "Enter new date (mm-dd-yy):"}))
        << screen();
    // Month 13 is refused and the prompt comes again; February 29 is accepted because 2024 is a
    // leap year. The rows checked start at 3, below the current date and the first prompt with its
    // answer.
    script.type("13-01-99\r02-29-2024\r");
    run("date");
    EXPECT_EQ(rows(3, 5),
              (std::vector<std::string>{"Invalid date", "Enter new date (mm-dd-yy): 02-29-2024",
                                        "The machine's clock is the host's: it is not changed"}))
        << screen();
    script.type("\r");
    run("TIME");
    // The script's clock starts at 9 in the morning.
    EXPECT_EQ(row(1).substr(0, 22), "Current time is  9:00:") << screen();
    EXPECT_EQ(row(1).back(), 'a');
    EXPECT_EQ(row(2), "Enter new time:");
    const std::pair<const char*, const char*> given[] = {
        {"TIME 13:45", "The machine's clock is the host's: it is not changed"},
        {"TIME 1:30p", "The machine's clock is the host's: it is not changed"},
        {"DATE 2-30-2025", "Invalid date"},
    };
    // Given on the line, the value brings no current date or time first, so the answer is on row
    // 1. The Enter is there for a command that asks again after a value it refused.
    for (const auto& [line, first] : given) {
        script.type("\r");
        run(line);
        EXPECT_EQ(row(1), first) << line << "\n" << screen();
    }
}

TEST_F(SmallCommandsTest, TruenameGivesTheFullPathByShortNames) {
    tree.directory("Long Directory Name/SUB");
    // The last name need not exist, but the directory before it must: NEW.TXT is accepted and
    // NOWHERE\X is not. LONGDI~1 is the first six letters of the long name without its space, then
    // ~1. The ".." takes the long directory off again, which leaves C:\X.
    const std::pair<const char*, const char*> cases[] = {
        {"TRUENAME", "C:\\"},
        {"truename long directory name\\sub\\new.txt", "C:\\LONGDI~1\\SUB\\NEW.TXT"},
        {"TRUENAME \"Long Directory Name\\..\\x\"", "C:\\X"},
        {"TRUENAME Z:COMMAND.COM", "Z:\\COMMAND.COM"},
        {"TRUENAME NOWHERE\\X", "Path not found"},
    };
    for (const auto& [line, shown] : cases) {
        run(line);
        EXPECT_EQ(row(1), shown) << line << "\n" << screen();
    }
}

TEST_F(SmallCommandsTest, ChoiceGivesThePlaceOfTheKey) {
    struct Case {
        const char* line;
        const char* keys;
        int code;
        const char* shown;
    };
    // The code is the place of the key in the list, from 1. For "xc" with ABC, x is passed over
    // and c gives 3. With /S, case counts, so A is second in aA. Without a key, the default Y of
    // /T is taken after its time and is second in XY. Errors give 255.
    const Case cases[] = {
        {"CHOICE", "y", 1, "[Y,N]?Y"},
        {"CHOICE /C:ABC Pick one", "xc", 3, "Pick one [A,B,C]?C"},
        {"CHOICE /N /CYN Sure", "n", 2, "SureN"},
        {"CHOICE /S /C:aA", "A", 2, "[a,A]?A"},
        {"CHOICE /C:XY /T:Y,01 Wait", "", 2, "Wait [X,Y]?Y"},
        {"CHOICE /T:Q,02", "", 255,
         "CHOICE: timeout default not in specified (or default) choices."},
        {"CHOICE /Z", "", 255, "CHOICE: invalid switch - /Z"},
    };
    for (const Case& test : cases) {
        script.type(test.keys);
        EXPECT_EQ(runCode(test.line), test.code) << test.line;
        EXPECT_EQ(row(1), test.shown) << test.line << "\n" << screen();
    }
    // No key is typed here: the b comes from the redirected file and is second in AB, so the code
    // is 2.
    tree.file("KEY.TXT", "b");
    EXPECT_EQ(runCode("CHOICE /C:AB < KEY.TXT"), 2);
}

TEST_F(SmallCommandsTest, TreeDrawsTheDirectoriesAndFiles) {
    tree.directory("DOCS/OLD");
    tree.directory("SRC");
    tree.file("TOP.TXT", "t");
    tree.file("DOCS/A.TXT", "a");
    // The redirection makes TREE.OUT in the directory being listed, which is why the next listing
    // on the screen has it among the files.
    run("TREE /F /A > TREE.OUT");
    EXPECT_EQ(hostBytes(tree.root() / "TREE.OUT").substr(0, 22), "Directory PATH listing");
    run("TREE /F /A");
    // The first two rows are headings. A directory with others after it is drawn with + and a bar
    // that runs on below it; the last one gets a backslash and no bar.
    EXPECT_EQ(rows(3, 12),
              (std::vector<std::string>{"C:.", "|   TOP.TXT", "|   TREE.OUT", "|", "+---DOCS",
                                        "|   |   A.TXT", "|   |", "|   \\---OLD", "\\---SRC", ""}))
        << screen();
    EXPECT_TRUE(row(2).rfind("Volume Serial Number is ", 0) == 0) << screen();
    run("TREE DOCS");
    // Without /A the lines are drawn with code page 437 bytes, and without /F the file A.TXT in
    // DOCS is not shown.
    EXPECT_EQ(rows(3, 4), (std::vector<std::string>{"C:\\DOCS", "\xc0\xc4\xc4\xc4OLD"}))
        << screen();
    run("TREE SRC");
    EXPECT_EQ(rows(3, 4), (std::vector<std::string>{"C:\\SRC", "No subdirectories exist"}));
    run("TREE NOWHERE");
    EXPECT_EQ(row(1), "Invalid path - NOWHERE");
}

TEST_F(SmallCommandsTest, DirSwitchesCombine) {
    // The sizes are 2, 1 and 3 bytes, so ordering by size puts ALPHA.TXT before BETA.TXT, while
    // /O:-N puts beta first.
    tree.file("BETA.TXT", "bb");
    tree.file("ALPHA.TXT", "a");
    tree.file("SUB/GAMMA.LOG", "ccc");
    struct Case {
        const char* line;
        std::vector<std::string> rows;
    };
    // With /S, /B gives full paths, and /L lowers the drive letter too. /A:-D keeps SUB out of the
    // listing, and /A:D shows nothing else.
    const Case cases[] = {
        {"DIR /B /L /O:-N *.TXT", {"beta.txt", "alpha.txt", ""}},
        {"DIR /B /O:S /A:-D", {"ALPHA.TXT", "BETA.TXT", ""}},
        {"DIR /S /B /L *.LOG", {"c:\\sub\\gamma.log", ""}},
        {"DIR /B /A:D /L", {"sub", ""}},
        {"DIR /L /X", {"Invalid switch - /X"}},
    };
    for (const Case& test : cases) {
        run(test.line);
        EXPECT_EQ(rows(1, static_cast<int>(test.rows.size())), test.rows) << test.line << "\n"
                                                                          << screen();
    }
    run("DIR /W /L");
    EXPECT_TRUE(screenShows("[sub]")) << screen();
    EXPECT_TRUE(screenShows("alpha.txt")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
