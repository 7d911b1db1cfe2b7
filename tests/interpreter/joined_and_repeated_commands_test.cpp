// FOR, TYPE of several files, DEL /P, COPY A+B and COPY CON.
#include "interpreter/interpreter_fixture.h"
#include "machine/pc/keyboard.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Tests start from three small files in the root of C:, two matching *.TXT and one not, so a
// wildcard that takes too much or too little shows up in the expected bytes.
class JoinedAndRepeatedTest : public InterpreterTest {
  protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        tree.file("A.TXT", "alpha\r\n");
        tree.file("B.TXT", "beta\r\n");
        tree.file("C.LOG", "log\r\n");
    }
    std::string bytes(const char* name) { return hostBytes(tree.root() / name); }
    bool exists(const char* name) { return std::filesystem::exists(tree.root() / name); }
};

TEST_F(JoinedAndRepeatedTest, ForRunsTheCommandForEachNameAndMatch) {
    // Four passes: *.TXT expands to two names, C.LOG is a third, and "extra", which matches no
    // file, is passed on as plain text. A pass prints a blank row, the echoed command and its
    // output, so row 11 is the fourth command.
    run("FOR %F IN (*.TXT C.LOG,extra) DO ECHO [%F]");
    EXPECT_EQ(rows(1, 11),
              (std::vector<std::string>{"", "C:\\>ECHO [A.TXT]", "[A.TXT]", "", "C:\\>ECHO [B.TXT]",
                                        "[B.TXT]", "", "C:\\>ECHO [C.LOG]", "[C.LOG]", "",
                                        "C:\\>ECHO [extra]"}))
        << screen();
    // In a batch file the variable is written %%V; echo off shows the commands' output alone.
    tree.file("EACH.BAT", "@ECHO OFF\r\nFOR %%x in (*.txt) do TYPE %%x\r\n");
    run("EACH");
    // The blank third row shows that neither an echoed command nor a third match got in: the
    // lower-case pattern finds A.TXT and B.TXT but not EACH.BAT.
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"alpha", "beta", ""})) << screen();
    tree.directory("SUB");
    tree.file("SUB/D.TXT", "d");
    run("FOR %F IN (SUB\\*.TXT) DO DEL %F");
    EXPECT_FALSE(exists("SUB/D.TXT"));
    // In turn: no parentheses, a variable without its percent sign, no DO, and a FOR inside a FOR,
    // which has a message of its own.
    const std::pair<const char*, const char*> refused[] = {
        {"FOR %F IN *.TXT DO ECHO %F", "Syntax error"},
        {"FOR F IN (A) DO ECHO F", "Syntax error"},
        {"FOR %F IN (A) ECHO %F", "Syntax error"},
        {"FOR %F IN (A) DO FOR %G IN (B) DO ECHO %G", "FOR cannot be nested"},
    };
    for (const auto& [line, message] : refused) {
        run(line);
        EXPECT_TRUE(screenShows(message)) << line << "\n" << screen();
    }
}

TEST_F(JoinedAndRepeatedTest, TypeShowsSeveralFilesEachAfterItsName) {
    run("TYPE A.TXT B.TXT");
    EXPECT_EQ(rows(1, 7), (std::vector<std::string>{"", "A.TXT", "", "alpha", "", "B.TXT", ""}))
        << screen();
    // Redirected output holds the contents alone, without the name headings. BOTH.OUT does not
    // match *.TXT, so it is not among its own sources.
    run("TYPE *.TXT > BOTH.OUT");
    EXPECT_EQ(bytes("BOTH.OUT"), "alpha\r\nbeta\r\n");
    run("TYPE *.XYZ");
    EXPECT_EQ(row(1), "File not found - *.XYZ") << screen();
}

TEST_F(JoinedAndRepeatedTest, DeleteAsksAboutEachFileWithP) {
    // Keys are queued before the command because run() returns only once it has ended. One key
    // answers one question, without Enter, and is echoed in upper case.
    script.type("yN");
    run("DEL /P *.TXT");
    EXPECT_EQ(rows(1, 2), (std::vector<std::string>{"C:\\A.TXT,    Delete (Y/N)?Y",
                                                    "C:\\B.TXT,    Delete (Y/N)?N"}))
        << screen();
    EXPECT_FALSE(exists("A.TXT"));
    EXPECT_TRUE(exists("B.TXT"));
    run("DEL /P *.XYZ");
    EXPECT_EQ(row(1), "File not found") << screen();
    run("DEL /Q B.TXT");
    EXPECT_EQ(row(1), "Invalid switch - /Q");
    EXPECT_TRUE(exists("B.TXT"));
}

TEST_F(JoinedAndRepeatedTest, CopyJoinsFilesAsTextOrBinary) {
    // Byte 0x1A ends a file read as text: a text join takes only "up to", while /B carries the
    // mark and all after it.
    tree.file("MARK.TXT", "up to\x1a after");
    struct Case {
        const char* line;
        const char* file;
        std::string bytes;
    };
    // The order matters, as the cases share one tree. *.TXT must run first, while it matches just
    // A, B and MARK, and the case that rewrites A.TXT must come last.
    const Case cases[] = {
        {"COPY *.TXT+C.LOG ALL.OUT", "ALL.OUT", "alpha\r\nbeta\r\nup tolog\r\n"},
        {"COPY A.TXT+B.TXT AB.TXT", "AB.TXT", "alpha\r\nbeta\r\n"},
        {"copy mark.txt + a.txt m1.txt", "M1.TXT", "up toalpha\r\n"},
        {"COPY /B MARK.TXT+ A.TXT M2.TXT", "M2.TXT", "up to\x1a afteralpha\r\n"},
        // The first source as the destination takes the others after it.
        {"COPY A.TXT+C.LOG", "A.TXT", "alpha\r\nlog\r\n"},
    };
    for (const Case& test : cases) {
        run(test.line);
        EXPECT_EQ(bytes(test.file), test.bytes) << test.line << "\n" << screen();
        EXPECT_TRUE(screenShows("1 file(s) copied")) << test.line << "\n" << screen();
    }
    // Without a destination the sources are listed by name, yet the joined result counts as one
    // file.
    run("COPY B.TXT+C.LOG");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"B.TXT", "C.LOG", "        1 file(s) copied"}));
    // An existing destination is asked about, and No leaves it as it was.
    script.type("n");
    // AB.TXT is left from the cases above. A.TXT has since grown to "alpha, log", so any write
    // here would change the bytes compared below.
    run("COPY A.TXT+C.LOG AB.TXT");
    EXPECT_EQ(row(1), "Overwrite C:\\AB.TXT (Yes/No/All)? N") << screen();
    EXPECT_EQ(bytes("AB.TXT"), "alpha\r\nbeta\r\n");
    run("COPY GONE.TXT+A.TXT X.TXT");
    EXPECT_EQ(row(1), "File not found - GONE.TXT") << screen();
    EXPECT_FALSE(exists("X.TXT"));
    run("COPY A.TXT+B.TXT X.TXT Y.TXT");
    EXPECT_EQ(row(1), "Too many parameters - Y.TXT");
}

TEST_F(JoinedAndRepeatedTest, CopyConTakesTypedLinesUntilCtrlZOrF6) {
    // The two backspaces take back "nd", which is then typed again, so the line is still "second".
    // Enter is stored as CR LF, but "last" gets no line end because Ctrl+Z closes the file on that
    // line.
    script.type("first\rsecond\b\bnd\rlast\x1a\r");
    run("COPY CON TYPED.TXT");
    EXPECT_EQ(bytes("TYPED.TXT"), "first\r\nsecond\r\nlast");
    EXPECT_EQ(rows(1, 4),
              (std::vector<std::string>{"first", "second", "last^Z", "        1 file(s) copied"}))
        << screen();
    script.type("one\r");
    // F6 at the start of a line ends the input just as Ctrl+Z does, leaving only the finished
    // first line.
    script.key(pc::extendedKey(64));
    script.type("\r");
    run("copy con: F6.TXT");
    EXPECT_EQ(bytes("F6.TXT"), "one\r\n");
}

// NUL gives no bytes: copied, it makes an empty file or empties one; joined, it adds nothing.
TEST_F(JoinedAndRepeatedTest, CopyNulMakesAnEmptyFile) {
    run("COPY NUL EMPTY.TXT");
    EXPECT_EQ(row(1), "        1 file(s) copied") << screen();
    EXPECT_TRUE(exists("EMPTY.TXT"));
    EXPECT_EQ(bytes("EMPTY.TXT"), "");
    // A.TXT already exists, so /Y is needed to keep the overwrite question from waiting for a key.
    run("COPY /Y nul: A.TXT");
    EXPECT_EQ(bytes("A.TXT"), "");
    run("COPY B.TXT+NUL JOINED.TXT");
    EXPECT_EQ(bytes("JOINED.TXT"), bytes("B.TXT"));
    run("COPY NUL");
    EXPECT_EQ(row(1), "File cannot be copied onto itself") << screen();
}

}  // namespace
}  // namespace quorvex::testing
