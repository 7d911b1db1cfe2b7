// FC: text comparison with its resync, and byte by byte.
#include "interpreter/interpreter_fixture.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Runs FC through the command interpreter on small files and checks both the exit code and the
// text left on the screen. Each run starts from a cleared screen with the cursor at row 1, so
// expected rows count from the top whatever ran before. The codes expected are 0 for no
// differences, 1 for differences and 2 when the comparison cannot be made.
class FcTest : public InterpreterTest {
  protected:
    int runCode(std::string_view line) {
        video().clear();
        video().setCursor(1, 1);
        return commandInterpreterMain(machine(), "/C " + std::string(line));
    }
};

TEST_F(FcTest, TextDifferencesWithTheLinesAround) {
    tree.file("OLD.TXT", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
    tree.file("NEW.TXT", "one\r\n2\r\nthree\r\nfour\r\nfive\r\nsix\r\n");
    tree.file("SAME.TXT", "ONE\r\ntwo  \r\nthree\r\nfour\r\nfive\r\n");
    struct Case {
        const char* line;
        int code;
        // Only as many rows as listed are compared, so a case may stop early, as the /N one does.
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"FC OLD.TXT NEW.TXT",
         1,
         {"Comparing files OLD.TXT and NEW.TXT", "***** OLD.TXT", "one", "two", "three",
          "***** NEW.TXT", "one", "2", "three", "*****", "", "***** OLD.TXT", "five",
          "***** NEW.TXT", "five", "six", "*****"}},
        {"FC /N OLD.TXT NEW.TXT",
         1,
         {"Comparing files OLD.TXT and NEW.TXT", "***** OLD.TXT", "    1:  one", "    2:  two",
          "    3:  three"}},
        {"FC /C /W OLD.TXT SAME.TXT",
         0,
         {"Comparing files OLD.TXT and SAME.TXT", "FC: no differences encountered"}},
        {"FC OLD.TXT SAME.TXT",
         1,
         {"Comparing files OLD.TXT and SAME.TXT", "***** OLD.TXT", "one", "two", "three",
          "***** SAME.TXT", "ONE", "two", "three", "*****"}},
        {"FC OLD.TXT", 2, {"FC: Insufficient number of file specifications"}},
        {"FC OLD.TXT GONE.TXT", 2, {"FC: cannot open GONE.TXT - No such file or directory"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(runCode(test.line), test.code) << test.line;
        EXPECT_EQ(rows(1, static_cast<int>(test.rows.size())), test.rows) << test.line << "\n"
                                                                          << screen();
    }
}

TEST_F(FcTest, BinaryComparisonByteByByte) {
    // The explicit length keeps the zero byte: from the literal alone the string would end after
    // "AB".
    tree.file("A.BIN", std::string("AB\0D", 4));
    // Has C (43 hex) for B (42) at offset 1, and one byte more.
    tree.file("B.BIN", std::string("AC\0DE", 5));
    tree.file("C.DAT", std::string("AB\0D", 4));
    EXPECT_EQ(runCode("FC A.BIN B.BIN"), 1);
    EXPECT_EQ(rows(1, 3),
              (std::vector<std::string>{"Comparing files A.BIN and B.BIN", "00000001: 42 43",
                                        "FC: B.BIN longer than A.BIN"}))
        << screen();
    EXPECT_EQ(runCode("FC /B A.BIN C.DAT"), 0);
    EXPECT_EQ(row(2), "FC: no differences encountered");
}

}  // namespace
}  // namespace quorvex::testing
