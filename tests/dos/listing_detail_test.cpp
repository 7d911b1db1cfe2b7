// How much a listing looks at on the host: by name and type alone, only links and names of
// unknown type are looked at, and what is listed is still right, however large the directory.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_fixture.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

int statusCalls(const FaultHostCalls& host) {
    return static_cast<int>(
        std::count(host.calls.begin(), host.calls.end(), dos::HostCall::Status));
}

TEST_F(DosFixture, AListingByNameLooksOnlyAtLinks) {
    for (int index = 0; index < 40; ++index) tree.file("many/f" + std::to_string(index) + ".txt");
    tree.directory("many/sub");
    fs::create_symlink(tree.root() / "missing", tree.root() / "many" / "broken.txt");
    fs::create_directory_symlink(tree.root() / "many" / "sub", tree.root() / "many" / "link.txt");
    ASSERT_EQ(::mkfifo((tree.root() / "many" / "pipe.txt").c_str(), 0600), 0);
    dos().listDirectory("C:\\MANY");  // its names read once

    dos::ListOptions byName;
    byName.detail = dos::AttributeDetail::Name;
    host.failCall(-1, 0);  // count from here
    std::vector<dos::DirectoryEntry> entries = dos().listDirectory("C:\\MANY", byName);
    // The drive's root and the directory on the way, the directory itself, and each link
    // twice; never the 40 files.
    EXPECT_LE(statusCalls(host), 8);

    std::vector<std::string> names;
    for (const dos::DirectoryEntry& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(names.size(), 2u + 40 + 3);  // "." and "..", the files, LINK, PIPE and SUB
    EXPECT_EQ(std::count(names.begin(), names.end(), "BROKEN.TXT"), 0);
    auto named = [&](const char* name) {
        return *std::find_if(entries.begin(), entries.end(),
                             [&](const dos::DirectoryEntry& entry) { return entry.name == name; });
    };
    EXPECT_TRUE(named("SUB").attributes.directory);
    EXPECT_TRUE(named("LINK.TXT").attributes.directory);
    EXPECT_TRUE(named("LINK.TXT").link);
    EXPECT_FALSE(named("PIPE.TXT").attributes.directory);
    EXPECT_FALSE(named("F7.TXT").attributes.directory);
}

// A directory large enough that its statuses are asked on helper threads lists as a small one
// does: each size, links through to their targets, broken links left out, the short-name order,
// and a status the host refuses thrown rather than passed over.
TEST_F(DosFixture, AHugeListingIsLookedAtAheadAndStaysRight) {
    constexpr int Files = 5000;
    for (int index = 0; index < Files; ++index)
        tree.file("huge/f" + std::to_string(index) + ".dat", std::string(index % 97, 'x'));
    fs::create_symlink(tree.root() / "missing", tree.root() / "huge" / "broken.dat");
    fs::create_symlink(tree.root() / "huge" / "f96.dat", tree.root() / "huge" / "link.dat");

    std::vector<dos::DirectoryEntry> entries = dos().listDirectory("C:\\HUGE");
    ASSERT_EQ(entries.size(), 2u + Files + 1);
    EXPECT_TRUE(
        std::is_sorted(entries.begin() + 2, entries.end(),
                       [](const auto& left, const auto& right) { return left.name < right.name; }));
    for (const dos::DirectoryEntry& entry : entries) {
        ASSERT_NE(entry.name, "BROKEN.DAT");
        if (entry.name == "LINK.DAT") {
            EXPECT_TRUE(entry.link);
            EXPECT_EQ(entry.size, 96u);
        } else if (entry.name != "." && entry.name != "..") {
            int index = std::stoi(entry.name.substr(1));
            EXPECT_EQ(entry.size, static_cast<std::uint64_t>(index % 97)) << entry.name;
        }
    }

    host.failCallOf(dos::HostCall::Status, 3000, EACCES);
    EXPECT_THROW(dos().listDirectory("C:\\HUGE"), Failure);
}

// A file system that keeps no extended attributes says so once a listing: the files after are
// not asked, and the next listing asks again.
TEST_F(DosFixture, AListingAsksAFileSystemThatRefusesKeptAttributesOnce) {
    for (int index = 0; index < 10; ++index) tree.file("many/f" + std::to_string(index) + ".txt");
    auto attributeCalls = [&] {
        return std::count(host.calls.begin(), host.calls.end(), dos::HostCall::GetAttribute);
    };
    struct Case {
        int error;
        long asked;  // of the ten files, in each listing
    };
    for (Case test : {Case{EOPNOTSUPP, 1}, Case{ENODATA, 10}, Case{EACCES, 10}}) {
        SCOPED_TRACE(test.error);
        for (int listing = 0; listing < 2; ++listing) {
            host.failCall(-1, 0);  // count from here
            host.failEvery(dos::HostCall::GetAttribute, test.error);
            EXPECT_EQ(dos().listDirectory("C:\\MANY").size(), 12u);
            EXPECT_EQ(attributeCalls(), test.asked);
        }
        host.heal();
    }
}

}  // namespace
}  // namespace quorvex::testing
