// The terminal spoken to in its own character set, and without colours when NO_COLOR asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

constexpr int Rows = 60;
constexpr int Columns = 80;
constexpr int ShellButtonColumn = 28;

// Code page 437 bytes: e acute, three single lines, a double upright, a light shade, alpha, a
// full block, a smiling face and a double corner, line and corner.
const std::string ShapesFile = "caf\x82 \xC4\xC4\xC4 \xBA \xB0 \xE0 \xDB \x01 \xC9\xCD\xBB\r\n";

// An ISO-8859-1 locale and a terminal type like xterm's but without an alternate character
// set, made once for all the tests in a folder of their own.
class TerminalKinds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        kinds_ = new TempTree();
        std::string locales = (kinds_->root() / "locales").string();
        std::string terminfo = (kinds_->root() / "terminfo").string();
        std::filesystem::create_directories(locales);
        std::string makeLocale =
            "localedef -i en_US -f ISO-8859-1 '" + locales + "/en_US.ISO-8859-1' >/dev/null 2>&1";
        // infocmp writes one capability a line; without smacs there is no line drawing (tic
        // gives a terminal with smacs a VT100's acsc).
        std::string makeTerminal =
            "infocmp -1 -x xterm-256color | sed -e '/^\t\\(acsc\\|smacs\\|rmacs\\)=/d' "
            "-e 's/^xterm-256color|/xterm-noacs|/' | tic -x -o '" +
            terminfo + "' - >/dev/null 2>&1";
        localeMade_ = std::system(makeLocale.c_str()) == 0;
        terminalMade_ = std::system(makeTerminal.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete kinds_;
        kinds_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(localeMade_) << "localedef could not make en_US.ISO-8859-1 (package locales)";
        ASSERT_TRUE(terminalMade_) << "infocmp and tic could not make a terminal type";
    }
    static std::string latin1Locale() { return "LOCPATH=" + (kinds_->root() / "locales").string(); }
    static std::string noAlternateSet() {
        return "TERMINFO=" + (kinds_->root() / "terminfo").string();
    }

    static inline TempTree* kinds_ = nullptr;
    static inline bool localeMade_ = false;
    static inline bool terminalMade_ = false;
};

// The drive screen, then drive C:'s panel, then the interpreter's prompt from [SHELL-].
void openPrompt(PtySession& session) {
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(18, 9);
    ASSERT_TRUE(session.waitUntil([&] { return session.find("[SHELL-]").has_value(); }))
        << session.dump();
    auto shell = session.find("[SHELL-]");
    session.click(shell->first, ShellButtonColumn);
    ASSERT_TRUE(session.waitUntil([&] { return session.find("C:\\>").has_value(); }))
        << session.dump();
}

// Whether a row of the screen holds `text` (UTF-8, as the emulator shows it).
bool shows(const PtySession& session, const std::string& text) {
    for (int row = 1; row <= Rows; ++row)
        if (session.row(row).find(text) != std::string::npos) return true;
    return false;
}

struct CharsetCase {
    const char* name;
    bool latin1;  // the locale and the terminal are ISO-8859-1
    bool alternateSet;
    // The shapes' line as the terminal shows it.
    std::string shown;
};

TEST_F(TerminalKinds, EachCharacterSetGetsOnlyWhatItCanShow) {
    const std::vector<CharsetCase> cases = {
        {"ISO-8859-1 with line drawing", true, true, "café ─── │ ▒ a # o ┌─┐"},
        {"ISO-8859-1 without line drawing", true, false, "café --- | # a # o +-+"},
        // LANG=C is how many run a UTF-8 terminal: it keeps getting UTF-8.
        {"the C locale", false, true, "café ─── ║ ░ α █ ☺ ╔═╗"},
    };
    for (const CharsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.file("SHAPES.TXT", ShapesFile);
        std::vector<std::string> environment = {c.latin1 ? "LANG=en_US.ISO-8859-1" : "LANG=C",
                                                latin1Locale()};
        if (!c.alternateSet) {
            environment.push_back(noAlternateSet());
            environment.push_back("TERM=xterm-noacs");
        }
        PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns, environment, {"--quiet"});
        if (c.latin1) session.readLatin1();
        openPrompt(session);
        if (HasFatalFailure()) return;

        // Typed in the terminal's own set too: e acute is one byte in ISO-8859-1.
        session.send(std::string("TYPE SHAPES.TXT\rECHO caf") + (c.latin1 ? "\xE9" : "\xC3\xA9") +
                     "!\r");
        ASSERT_TRUE(session.waitUntil([&] { return shows(session, "café!"); })) << session.dump();
        EXPECT_TRUE(shows(session, c.shown)) << session.dump();
        if (!c.latin1) continue;
        // No UTF-8 sequence and nothing else above ASCII: e acute is the only such byte.
        std::set<unsigned char> high;
        for (char byte : session.output())
            if (static_cast<unsigned char>(byte) >= 0x80)
                high.insert(static_cast<unsigned char>(byte));
        EXPECT_EQ(high, std::set<unsigned char>{0xE9});
    }
}

// The parameters of every SGR sequence the program wrote that sets a colour.
std::vector<std::string> colourSettings(const std::string& output) {
    std::vector<std::string> found;
    static const std::regex Sgr("\x1b\\[([0-9;:]*)m");
    static const std::regex Colour("(^|[;:])(3[0-8]|4[0-8]|9[0-7]|10[0-7])([;:]|$)");
    for (std::sregex_iterator at(output.begin(), output.end(), Sgr), end; at != end; ++at)
        if (std::regex_search((*at)[1].str(), Colour)) found.push_back((*at)[1].str());
    return found;
}

TEST(NoColour, AttributesTellApartWhatColoursDid) {
    TempTree tree;
    tree.file("plain.txt", "plain\n");
    tree.file("tagged.txt", "tagged\n");
    tree.directory("docs");
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns, {"NO_COLOR=1"}, {"--quiet"});
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(18, 9);
    ASSERT_TRUE(session.waitUntil([&] {
        return panelCell(session, "TAGGED.TXT") && session.find("[DRIVES]").has_value();
    })) << session.dump();
    auto plain = panelCell(session, "PLAIN.TXT");
    auto tagged = panelCell(session, "TAGGED.TXT");
    auto docs = panelCell(session, "[DOCS]");
    ASSERT_TRUE(plain && tagged && docs) << session.dump();
    session.click(tagged->first, tagged->second);
    ASSERT_TRUE(session.waitUntil([&] { return session.bold(tagged->first, tagged->second); }))
        << "a tagged name is bold";
    EXPECT_FALSE(session.bold(plain->first, plain->second)) << "a plain name is not";
    EXPECT_TRUE(session.bold(docs->first, docs->second)) << "a directory is";

    // The keyboard's pointer shows as its cell in inverse.
    session.send("\x1b[B");
    EXPECT_TRUE(session.waitUntil([&] {
        for (int row = 1; row <= Rows; ++row)
            for (int column = 1; column <= Columns; ++column)
                if (session.inverse(row, column)) return true;
        return false;
    })) << session.dump();
    EXPECT_EQ(colourSettings(session.output()), std::vector<std::string>{});
}

TEST(NoColour, AnEmptyNoColourKeepsTheColours) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns, {"NO_COLOR="}, {"--quiet"});
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    EXPECT_FALSE(colourSettings(session.output()).empty());
}

}  // namespace
}  // namespace quorvex::testing
