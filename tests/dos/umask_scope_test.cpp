// The file-creation mask is read once while a command holds it, and as it is otherwise.
#include "machine/dos/umask_scope.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorvex::dos {
namespace {

TEST(UmaskReadOnceTest, AMaskHeldForACommandIsTheOneItRead) {
    mode_t before = ::umask(022);
    EXPECT_EQ(currentUmask(), mode_t{022});
    {
        UmaskReadOnce command;
        ::umask(077);
        EXPECT_EQ(currentUmask(), mode_t{022});
        {
            UmaskReadOnce inner;  // the outer command's mask stands
            EXPECT_EQ(currentUmask(), mode_t{022});
        }
        EXPECT_EQ(currentUmask(), mode_t{022});
    }
    EXPECT_EQ(currentUmask(), mode_t{077});   // the next command reads it again
    EXPECT_EQ(::umask(before), mode_t{077});  // and reading left it as it was
}

}  // namespace
}  // namespace quorvex::dos
