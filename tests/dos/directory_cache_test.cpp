// The directory cache: bounded memory, and short names that outlive what it lets go.
#include "machine/dos/host/directory_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/dos/host/host_directory.h"
#include "machine/dos/host_calls.h"
#include "support/fault_host_calls.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Every short name, in host-name order.
std::vector<std::string> shortNamesOf(const dos::DirectoryNames& names) {
    std::vector<std::string> all;
    for (std::size_t place = 0; place < names.count(); ++place)
        all.push_back(names.shortName(place));
    return all;
}

TEST(DirectoryCache, HoldsABoundedAmountAndKeepsShortNamesPastIt) {
    TempTree tree;
    for (int directory = 0; directory < 4; ++directory)
        for (int file = 0; file < 200; ++file)
            tree.file("d" + std::to_string(directory) + "/long file name " + std::to_string(file));
    FaultHostCalls host;
    constexpr std::size_t Budget = 40 * 1024;  // room for about one directory of these
    dos::DirectoryCache cache(host, Budget);
    std::string first = cache.names(tree.root() / "d0", dos::Freshness::Quick)->shortName(0);
    for (int directory = 1; directory < 4; ++directory) {
        auto names =
            cache.names(tree.root() / ("d" + std::to_string(directory)), dos::Freshness::Quick);
        ASSERT_EQ(names->count(), 200u);
        EXPECT_LE(cache.bytesHeld(), std::max(Budget, names->bytes()));
    }
    EXPECT_LT(cache.directoriesHeld(), 4u);
    // d0 was let go and is read again, its names as they were first given.
    tree.file("d0/a long file name");
    tree.file("d0/long file name zz");
    auto again = cache.names(tree.root() / "d0", dos::Freshness::Exact);
    EXPECT_EQ(again->hostName(1), "long file name 0");
    EXPECT_EQ(again->shortName(1), first);
    EXPECT_EQ(again->shortName(0), "ALONGF~1");
    EXPECT_EQ(again->shortName(again->count() - 1), "LONG~201");  // the next number of its stem
}

// A walk reads each directory once: what it reads is not kept, so what the cache holds stays,
// and the short names it was shown keep their files.
TEST(DirectoryCache, NamesReadPassingThroughLeaveWhatIsKeptAndKeepTheirShortNames) {
    TempTree tree;
    tree.file("kept/a.txt");
    for (int file = 0; file < 3; ++file) tree.file("walked/long file name " + std::to_string(file));
    FaultHostCalls host;
    dos::DirectoryCache cache(host);
    cache.names(tree.root() / "kept", dos::Freshness::Quick);
    dos::HostDirectory open = dos::HostDirectory::opened(
        host, AT_FDCWD, (tree.root() / "walked").c_str(), dos::Follow::Links);
    auto passing = cache.names(tree.root() / "walked", open, dos::Freshness::Exact,
                               dos::Keeping::PassingThrough);
    EXPECT_EQ(shortNamesOf(*passing),
              (std::vector<std::string>{"LONGFI~1", "LONGFI~2", "LONGFI~3"}));
    EXPECT_EQ(cache.directoriesHeld(), 1u);
    // A name sorting among them takes the next number; read afresh it would take ~2.
    tree.file("walked/long file name 00");
    auto later = cache.names(tree.root() / "walked", dos::Freshness::Exact);
    EXPECT_EQ(shortNamesOf(*later),
              (std::vector<std::string>{"LONGFI~1", "LONGFI~4", "LONGFI~2", "LONGFI~3"}));
}

}  // namespace
}  // namespace quorvex::testing
