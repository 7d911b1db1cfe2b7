// The worked copy onto a diskette that is an image: C:\DOCS's two files tagged, COPY, drive A:
// picked in the chooser and its root confirmed, then the panel of A:; the image as mtools and
// dosfstools read it afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scenario.h"
#include "support/host_run.h"

namespace quorvex::testing {
namespace {

constexpr int ActionRow = 5;  // one row of entries
constexpr int Copy = 1;

std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

TEST(ImageDrive, TheWorkedCopyOntoADisketteImageAndItsPanel) {
    Scenario s;
    std::filesystem::path image = s.d.root() / "letters.img";
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    HostRun made = hostRun(s.d.root(),
                           "mformat -C -f 1440 -v LETTERS -i " + shellWord(image.string()) + " ::");
    ASSERT_EQ(made.status, 0) << made.output;
    s.moreDrives = ";A=image:" + image.string();
    s.c.file("DOCS/A.TXT", "alpha");
    s.c.file("DOCS/B.TXT", "beta");

    s.clickDrive('C');
    s.clickCell(3, 1);  // [DOCS]
    s.clickCell(3, 1);  // A.TXT
    s.clickCell(3, 2);  // B.TXT
    s.clickCommand(Copy, ActionRow);
    s.clickDrive('A');
    s.script.click(ActionRow, 1);  // A:\ holds nothing: its root is confirmed
    s.script.click(30, 30);        // the click prompt
    ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput);

    // The panel of A: after the copy, its names as the listing of the image gave them.
    EXPECT_EQ(s.row(1), blanks(19) + "A:\\ 2 FILES/DIRECTORIES.") << s.dump();
    EXPECT_EQ(s.row(3), " A.TXT        B.TXT") << s.dump();
    bool copiedShown = false;
    for (const std::string& screen : s.frontend.screensAtWaits())
        copiedShown |= screen.find("C:\\DOCS\\B.TXT copied to A:\\") != std::string::npos;
    EXPECT_TRUE(copiedShown);

    HostRun checked = hostRun(s.d.root(), "fsck.fat -n " + shellWord(image.string()));
    EXPECT_EQ(checked.status, 0) << checked.output;
    std::string word = shellWord(image.string());
    EXPECT_EQ(hostRun(s.d.root(), "mcopy -n -i " + word + " ::/A.TXT -").output, "alpha");
    EXPECT_EQ(hostRun(s.d.root(), "mcopy -n -i " + word + " ::/B.TXT -").output, "beta");
    EXPECT_NE(hostRun(s.d.root(), "mdir -i " + word + " ::").output.find("is LETTERS"),
              std::string::npos);
}

}  // namespace
}  // namespace quorvex::testing
