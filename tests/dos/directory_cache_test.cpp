// The directory cache: bounded memory, and short names that outlive what it lets go.
#include "machine/dos/directory_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/dos/host_calls.h"
#include "support/fault_host_calls.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

TEST(DirectoryCache, HoldsABoundedAmountAndKeepsShortNamesPastIt) {
    TempTree tree;
    for (int directory = 0; directory < 4; ++directory)
        for (int file = 0; file < 200; ++file)
            tree.file("d" + std::to_string(directory) + "/long file name " + std::to_string(file));
    FaultHostCalls host;
    constexpr std::size_t Budget = 40 * 1024;  // room for about one directory of these
    dos::DirectoryCache cache(host, Budget);
    std::string first = cache.names(tree.root() / "d0", dos::Freshness::Quick)->shortNames[0];
    for (int directory = 1; directory < 4; ++directory) {
        auto names =
            cache.names(tree.root() / ("d" + std::to_string(directory)), dos::Freshness::Quick);
        ASSERT_EQ(names->hostNames.size(), 200u);
        EXPECT_LE(cache.bytesHeld(), std::max(Budget, names->bytes()));
    }
    EXPECT_LT(cache.directoriesHeld(), 4u);
    // d0 was let go and is read again, its names as they were first given.
    tree.file("d0/a long file name");
    tree.file("d0/long file name zz");
    auto again = cache.names(tree.root() / "d0", dos::Freshness::Exact);
    EXPECT_EQ(again->hostNames[1], "long file name 0");
    EXPECT_EQ(again->shortNames[1], first);
    EXPECT_EQ(again->shortNames.front(), "ALONGF~1");
    EXPECT_EQ(again->shortNames.back(), "LONG~201");  // the next number of its stem
}

}  // namespace
}  // namespace quorvex::testing
