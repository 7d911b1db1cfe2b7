// The archive commands in a real (emulated) terminal: a file zipped to another drive and
// unzipped back elsewhere comes back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

constexpr int Rows = 60;
constexpr int Columns = 80;
constexpr int RightButton = 2;
constexpr int SubBarRow = 12, ZipColumn = 20, UnzipColumn = 30;
constexpr int BrightWhite = 15;

// Half text, half noise, so that the archive holds real deflated data.
std::string someBytes() {
    // The fixed seed gives the same bytes on each run. The cast below keeps the low byte of each
    // random number, so the noise can hold zeros and line ends that a text conversion would spoil.
    std::mt19937 random(5);
    std::string bytes;
    for (int line = 0; line < 3000; ++line)
        bytes += "line " + std::to_string(line) + " of the report\n";
    for (int index = 0; index < 60000; ++index) bytes += static_cast<char>(random());
    return bytes;
}

// The command bar's UN/ZIP button below a panel of that many entries.
void clickUnZip(PtySession& session, int entries) {
    // Six entries fit on a panel row and (entries + 5) / 6 rounds up: 3 entries take one row and
    // put the button on row 5, while 7 would take two and put it on row 6.
    session.click(4 + (entries + 5) / 6, 36);
}

// Tags the name in the cell and waits until it is shown tagged.
void tag(PtySession& session, std::pair<int, int> cell) {
    // The click lands inside the name, but the colour is read at the cell's first column.
    session.click(cell.first, cell.second + 2);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.colour(cell.first, cell.second) == BrightWhite;
    })) << session.dump();
}

// A failed ASSERT in this and the other helpers returns from the helper only, and the test goes on
// with its next step.
void clickDrive(PtySession& session, const std::string& letter) {
    auto button = session.find("[" + letter + "]");
    ASSERT_TRUE(button) << session.dump();
    session.click(button->first, button->second + 1);
}

void clickExecuteLine(PtySession& session) {
    std::optional<std::pair<int, int>> line;
    ASSERT_TRUE(session.waitUntil([&] {
        // The position is stored on each try, so when the wait succeeds it belongs to a screen
        // that also shows "From ".
        line = session.find("LEFT CLICK HERE TO EXECUTE FILES");
        return line.has_value() && session.find("From ");
    })) << session.dump();
    session.click(line->first, 40);
}

void waitFor(PtySession& session, const std::string& text) {
    ASSERT_TRUE(session.waitUntil([&] { return session.find(text).has_value(); }))
        << text << "\n"
        << session.dump();
}

TEST(ArchiveEndToEnd, ZipToAnotherDriveAndUnzipBackElsewhere) {
    TempTree c, d;
    std::string bytes = someBytes();
    c.file("docs/report.txt", bytes);
    // The directory starts empty, so a report.txt found there at the end can only have come from
    // the unzipping.
    c.directory("back");
    // The first tree becomes drive C, and the environment variable adds the second one as drive D.
    PtySession session(QUORVEX_BINARY, c.root(), Rows, Columns,
                       {"QUORVEX_DRIVES=D=" + d.root().string()});
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();

    // C:\DOCS: tag REPORT.TXT, ZIP it into D:\ as REPORT.ZIP.
    clickDrive(session, "C");
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "[DOCS]").has_value(); }))
        << session.dump();
    auto docs = panelCell(session, "[DOCS]");
    session.click(docs->first, docs->second + 2);
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "REPORT.TXT").has_value(); }))
        << session.dump();
    auto report = panelCell(session, "REPORT.TXT");
    tag(session, *report);
    // The panel of C:\DOCS counts three entries though the tree has one file there. A wrong count
    // matters only when it changes the number of rows.
    clickUnZip(session, 3);
    waitFor(session, "[--ZIP--][-UNZIP-][DISPLAY][-VERIFY][-CANCEL]");
    // The sub-bar is clicked at fixed cells, so it must be on the screen first; the wait above
    // sees to that.
    session.click(SubBarRow, ZipColumn);
    waitFor(session, "[A][B][C][D]");  // the chooser's drive screen
    clickDrive(session, "D");
    clickExecuteLine(session);
    waitFor(session, "Enter ZIP filename ?");
    session.send("REPORT\r");
    waitFor(session, "Enter Y if Sub Directories are to be included ?");
    // A bare Return gives no Y, so subdirectories are left out.
    session.send("\r");
    waitFor(session, "LEFT CLICK TO CONTINUE");
    EXPECT_TRUE(session.find("Z:\\PKZIP D:\\REPORT REPORT.TXT")) << session.dump();
    // PKZIP was given D:\REPORT without an extension, and the host file must still be named
    // REPORT.ZIP. The prompt awaited above shows that the command has ended.
    EXPECT_TRUE(std::filesystem::exists(d.root() / "REPORT.ZIP")) << session.dump();
    session.click(30, 40);

    // D:\: tag REPORT.ZIP, UNZIP it into C:\BACK.
    ASSERT_TRUE(session.waitUntil([&] { return headerNames(session, "C:\\DOCS"); }))
        << session.dump();
    // A right click leaves the directory for the drive screen, from which D can be chosen.
    session.click(10, 40, RightButton);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    clickDrive(session, "D");
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "REPORT.ZIP").has_value(); }))
        << session.dump();
    auto archive = panelCell(session, "REPORT.ZIP");
    tag(session, *archive);
    clickUnZip(session, 1);
    waitFor(session, "[--ZIP--][-UNZIP-][DISPLAY][-VERIFY][-CANCEL]");
    session.click(SubBarRow, UnzipColumn);
    waitFor(session, "[A][B][C][D]");  // the chooser's drive screen
    clickDrive(session, "C");
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "[BACK]").has_value(); }))
        << session.dump();
    auto back = panelCell(session, "[BACK]");
    session.click(back->first, back->second + 2);
    // The target must read C:\BACK before the execute line is clicked, or the files could go to
    // whatever directory was shown before.
    ASSERT_TRUE(session.waitUntil([&] { return session.find("to C:\\BACK").has_value(); }))
        << session.dump();
    clickExecuteLine(session);
    waitFor(session, "PRESS A KEY TO CONTINUE.");
    EXPECT_TRUE(session.find("Z:\\PKUNZIP -d D:\\REPORT.ZIP C:\\BACK")) << session.dump();
    session.send(" ");
    waitFor(session, "LEFT CLICK TO CONTINUE");
    // The path is in lower case although the screen showed REPORT.TXT, so on a case-sensitive host
    // this also checks that the long name survived the archive.
    EXPECT_EQ(hostBytes(c.root() / "back/report.txt"), bytes);

    session.click(30, 40, RightButton);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    // On the drive screen a right click ends the program, which must exit with status 0.
    session.click(10, 40, RightButton);
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
}

}  // namespace
}  // namespace quorvex::testing
