// The directory names kept across this layer's own changes: a file made, renamed or deleted is
// patched into the names rather than read again, and what another program does is still seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_fixture.h"

namespace quorvex::testing {
namespace {

using dos::HostCall;

class OwnChangesTest : public DosFixture {};

int directoryReads(const FaultHostCalls& host) {
    return static_cast<int>(
        std::count(host.calls.begin(), host.calls.end(), HostCall::ReadDirectory));
}

TEST_F(OwnChangesTest, FilesMadeRenamedAndDeletedAreSeenWithoutReadingTheDirectoryAgain) {
    tree.file("OUT/old.txt", "x");
    tree.file("OUT/thisisalongname.txt", "x");  // THISIS~1.TXT
    // The directory changed a moment ago behind the layer's back: this first one reads it.
    dos().openFile("OUT\\FIRST.DAT", dos::OpenMode::CreateNew).close();
    host.failCall(-1, 0);  // count from here
    for (int index = 0; index < 50; ++index) {
        std::string name = "OUT\\F" + std::to_string(index) + ".DAT";
        ASSERT_FALSE(dos().stat(name));
        dos().openFile(name, dos::OpenMode::CreateNew).close();
        ASSERT_TRUE(dos().stat(name)) << name;
    }
    dos().openFile("OUT\\thisisalongnamealso.txt", dos::OpenMode::CreateNew).close();
    dos().rename("OUT\\F0.DAT", "OUT\\G0.DAT");
    dos().deleteFiles("OUT\\F1.DAT");
    EXPECT_EQ(directoryReads(host), 0);

    EXPECT_FALSE(dos().stat("OUT\\F0.DAT"));
    EXPECT_FALSE(dos().stat("OUT\\F1.DAT"));
    EXPECT_TRUE(dos().stat("OUT\\G0.DAT"));
    auto longer = dos().stat("OUT\\thisisalongnamealso.txt");
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->name, "THISIS~2.TXT");
    std::vector<std::string> listed = names("C:\\OUT");
    EXPECT_EQ(listed.size(), 2u + 2 + 1 + 50 - 1 + 1) << listed.size();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "F1.DAT"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "G0.DAT"), 1);
}

TEST_F(OwnChangesTest, AFileAnotherProgramMadeIsStillFound) {
    tree.file("OUT/a.txt", "x");
    dos().openFile("OUT\\B.TXT", dos::OpenMode::CreateNew).close();
    ASSERT_TRUE(dos().stat("OUT\\B.TXT"));
    tree.file("OUT/c.txt", "x");  // behind the layer's back
    EXPECT_TRUE(dos().stat("OUT\\C.TXT"));
    std::filesystem::remove(tree.root() / "OUT" / "a.txt");
    std::vector<std::string> listed = names("C:\\OUT");
    EXPECT_EQ(listed, (std::vector<std::string>{".", "..", "B.TXT", "C.TXT"}));
}

}  // namespace
}  // namespace quorvex::testing
