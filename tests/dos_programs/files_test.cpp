// DOS programs' files on a host directory and on a FAT image as drive A:: what they write is
// what the host (or mtools and fsck.fat, for the image) reads after.
#include <cctype>
#include <cstdlib>
#include <set>

#include "dos_programs/dos_program_fixture.h"
#include "support/host_run.h"

namespace quorvex::testing {
namespace {

class ImageDriveTest : public DosProgramTest {
  protected:
    dos::DriveConfig driveConfig() override {
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        HostRun made = hostRun(tree.root(), "mformat -C -f 1440 -i disk.img ::");
        EXPECT_EQ(made.status, 0) << made.output;
        dos::DriveConfig config = dos::defaultDriveConfig(tree.root());
        config[dos::DriveA] =
            dos::DriveMapping{dos::DriveMapping::Kind::Removable, tree.root() / "disk.img",
                              dos::DriveMapping::Disk::Image};
        return config;
    }
    // The image as the host's tools read it, once the machine wrote what it holds.
    std::string imageFile(const std::string& name) {
        machine().dos().flush();
        return hostRun(tree.root(), "mtype -i disk.img ::/" + name).output;
    }
    void expectImageSound() {
        machine().dos().flush();
        HostRun check = hostRun(tree.root(), "fsck.fat -n disk.img");
        EXPECT_EQ(check.status, 0) << check.output;
    }
};

// The names in the tree, in upper case (the host keeps the case each was made with).
std::set<std::string> hostNames(const std::filesystem::path& root) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.insert(name);
    }
    return names;
}

std::string expectedLog() {
    std::string log;
    for (int i = 0; i < 300; ++i) log += "line " + std::to_string(i) + "\r\n";
    log[5] = 'X';
    return log;
}

TEST_F(DosProgramTest, AProgramInCWritesChangesAndDeletesFilesOnAHostDrive) {
    install("files");
    run("FILES");
    EXPECT_EQ(row(1), "files ok") << screen();
    // A new name is made in lower case on the host.
    EXPECT_EQ(hostBytes(tree.root() / "log.txt"), expectedLog());
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "scratch.tmp"));
}

TEST_F(ImageDriveTest, AProgramInCWritesChangesAndDeletesFilesOnAnImage) {
    install("files");
    run("FILES A:");
    EXPECT_EQ(row(1), "files ok") << screen();
    EXPECT_EQ(imageFile("LOG.TXT"), expectedLog());
    EXPECT_NE(imageFile("SCRATCH.TMP").find("not found"), std::string::npos);
    expectImageSound();
}

// Rename, attributes, dates, find first and next with the program's DTA, the FCB functions.
TEST_F(DosProgramTest, NamesAttributesDatesSearchesAndFcbsOnAHostDrive) {
    EXPECT_EQ(runProgram("names"), 0) << "the step that failed";
    EXPECT_TRUE(screenShows("names ok")) << screen();
    EXPECT_EQ(hostNames(tree.root()), (std::set<std::string>{"NAMES.COM", "NEW.TXT"}));
    EXPECT_EQ(hostBytes(tree.root() / "NEW.TXT"), "abcd");
}

TEST_F(ImageDriveTest, NamesAttributesDatesSearchesAndFcbsOnAnImage) {
    install("names");
    tree.file("GO.BAT", "@A:\r\n@C:\\NAMES\r\n");
    run("GO");
    EXPECT_EQ(row(1), "names ok") << screen();
    EXPECT_EQ(imageFile("NEW.TXT"), "abcd");
    std::string listing = hostRun(tree.root(), "mdir -i disk.img ::").output;
    EXPECT_NE(listing.find("NEW      TXT         4 1995-06-15  12:34"), std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("OLD"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("FCB"), std::string::npos) << listing;
    expectImageSound();
}

}  // namespace
}  // namespace quorvex::testing
