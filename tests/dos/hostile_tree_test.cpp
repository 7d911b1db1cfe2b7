// Trees no DOS disk could hold: links, FIFOs, devices, unreadable entries, odd names.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "dos/dos_fixture.h"
#include "machine/dos/short_names.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using Mode = dos::Dos::OpenMode;

class HostileTree : public DosFixture {
  protected:
    HostileTree() {
        tree.file("plain.txt", "p");
        fs::create_symlink(tree.root() / "nowhere", tree.root() / "broken");
        fs::create_symlink(tree.root() / "self", tree.root() / "self");  // a link loop
        ::mkfifo((tree.root() / "pipe").c_str(), 0644);
        fs::create_symlink("/dev/null", tree.root() / "device");
        tree.file("unreadable.txt", "secret");
        ::chmod((tree.root() / "unreadable.txt").c_str(), 0);
        tree.file("closed/inside.txt");
        ::chmod((tree.root() / "closed").c_str(), 0);
        tree.file(std::string(200, 'x') + "\xc3\xa9\xe2\x82\xac.tar.gz");
        tree.file("Mixed Case");
        tree.file("mixed case");
        tree.file("MIXED CASE");
        tree.directory("loop");
        fs::create_directory_symlink(tree.root(), tree.root() / "loop" / "up");
    }

    const dos::DirectoryEntry* find(const std::vector<dos::DirectoryEntry>& entries,
                                    std::string_view longName) {
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const auto& entry) { return entry.longName == longName; });
        return found == entries.end() ? nullptr : &*found;
    }
};

TEST_F(HostileTree, ListsWithoutHangingOrCrashing) {
    std::vector<dos::DirectoryEntry> entries = dos().listDirectory("C:\\");
    EXPECT_FALSE(find(entries, "broken"));  // broken links and loops are left out
    EXPECT_FALSE(find(entries, "self"));
    const dos::DirectoryEntry* pipe = find(entries, "pipe");
    ASSERT_TRUE(pipe);
    EXPECT_FALSE(pipe->attributes.directory);
    EXPECT_EQ(pipe->size, 0u);
    const dos::DirectoryEntry* device = find(entries, "device");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->size, 0u);
    ASSERT_TRUE(find(entries, "unreadable.txt"));
    EXPECT_TRUE(find(entries, "unreadable.txt")->attributes.readOnly);
    ASSERT_TRUE(find(entries, "closed"));
    EXPECT_TRUE(find(entries, "closed")->attributes.directory);
    std::set<std::string> shortNames;
    for (const auto& entry : entries) {
        EXPECT_TRUE(dos::isLegalShortName(entry.name)) << entry.name;
        shortNames.insert(entry.name);
    }
    EXPECT_EQ(shortNames.size(), entries.size());  // the case twins included
    EXPECT_TRUE(shortNames.count("XXXXXX~1.GZ"));
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
}

TEST_F(HostileTree, FifosAndDevicesAreNeverOpened) {
    // Opening the FIFO for reading would block with no writer; it is refused instead.
    EXPECT_EQ(failureOf([&] { dos().open("PIPE", Mode::Read); }), 75);
    EXPECT_EQ(failureOf([&] { dos().open("PIPE", Mode::Write); }), 75);
    EXPECT_EQ(failureOf([&] { dos().open("DEVICE", Mode::Read); }), 75);
    EXPECT_EQ(failureOf([&] { dos().open("DEVICE", Mode::Append); }), 75);
    EXPECT_EQ(failureOf([&] { dos().open("BROKEN", Mode::Read); }), 53);
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("SELF"); }), 76);
}

TEST_F(HostileTree, UnreadableDirectoryFailsWith75) {
    // With the privileges to read it anyway (as root) it simply lists.
    bool readable = ::access((tree.root() / "closed").c_str(), R_OK) == 0;
    int failure = failureOf([&] { dos().listDirectory("C:\\CLOSED"); });
    EXPECT_EQ(failure, readable ? 0 : 75);
}

TEST_F(HostileTree, LinkedDirectoryLoopsAreWalkable) {
    // loop\up is the root again: each level lists, and the identity shows the loop.
    std::string path = "C:\\LOOP";
    for (int depth = 0; depth < 5; ++depth) {
        EXPECT_FALSE(dos().listDirectory(path).empty()) << path;
        path += "\\UP\\LOOP";
    }
    EXPECT_EQ(dos().hostIdentity("C:\\LOOP\\UP"), dos().hostIdentity("C:\\"));
    dos().changeDirectory("LOOP\\UP\\LOOP\\UP");
    EXPECT_EQ(dos().currentDirectory(dos::DriveC), "\\LOOP\\UP\\LOOP\\UP");
    dos().changeDirectory("..");  // ".." goes back along the path, not to the link's target
    EXPECT_EQ(dos().currentDirectory(dos::DriveC), "\\LOOP\\UP\\LOOP");
}

TEST_F(HostileTree, DeletingLeavesWhatCannotBeDeleted) {
    // unreadable.txt has no write bit: the dos layer refuses even where the host would not.
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("UNREAD~1.TXT"); }), 75);
    EXPECT_TRUE(fs::exists(tree.root() / "unreadable.txt"));
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("*.*"); }), 75);
    EXPECT_TRUE(fs::exists(tree.root() / "plain.txt"));
    EXPECT_TRUE(fs::is_symlink(tree.root() / "broken"));
}

}  // namespace
}  // namespace quorvex::testing
