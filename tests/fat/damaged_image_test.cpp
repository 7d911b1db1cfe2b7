// Damaged images as a user's tools meet them: DELTREE, CHKDSK and COPY keep what dosfstools'
// checker would keep, and leave a volume it finds sound.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

class DamagedImageTest : public ImageFixture {
  protected:
    // SUB holds C.TXT (700 bytes), D.TXT (100) and DEEP, which holds E.TXT and UP.
    void nestedImage() {
        mkfsImage();
        putDirectory("/SUB");
        putFile("/SUB/C.TXT", patterned(700, 1));
        putFile("/SUB/D.TXT", patterned(100, 2));
        putDirectory("/SUB/DEEP");
        putFile("/SUB/DEEP/E.TXT", "e");
        putDirectory("/SUB/DEEP/UP");
        ASSERT_TRUE(checkerFindsNothing());
    }
    std::uint64_t at(const std::vector<std::string>& rawNames) {
        std::uint64_t found = entryAt(rawNames);
        EXPECT_NE(found, 0u);
        return found;
    }
};

TEST_F(DamagedImageTest, DeltreeNeverLeavesTheTreeThroughALoop) {
    struct Case {
        const char* name;
        const char* loopsTo;  // the directory UP leads back to
    };
    for (const Case& test : {Case{"to the parent", "SUB"}, Case{"to itself", "DEEP"}}) {
        SCOPED_TRACE(test.name);
        nestedImage();
        std::uint32_t sub = clusterAt(at({"SUB        "}));
        std::uint32_t deep = clusterAt(at({"SUB        ", "DEEP       "}));
        std::uint32_t target = std::string(test.loopsTo) == "SUB" ? sub : deep;
        std::uint64_t up = at({"SUB        ", "DEEP       ", "UP         "});
        setFat(clusterAt(up), 0);  // UP's own cluster, which nothing names now
        setClusterAt(up, target);
        run("DELTREE /Y A:\\SUB\\DEEP");
        EXPECT_FALSE(shows("Cannot delete")) << screen();
        EXPECT_EQ(mtoolsTree(), (std::set<std::string>{"::/SUB/", "::/SUB/C.TXT", "::/SUB/D.TXT"}));
        EXPECT_EQ(mtoolsBytes("/SUB/C.TXT"), patterned(700, 1));
        EXPECT_TRUE(checkerFindsNothing());
    }
}

}  // namespace
}  // namespace quorvex::testing
