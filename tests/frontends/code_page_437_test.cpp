#include "frontends/common/code_page_437.h"

#include <gtest/gtest.h>

namespace quorvex::frontends {
namespace {

TEST(CodePage437, ShapesOfKnownCodes) {
    struct Case {
        int code;
        char32_t shape;
    };
    for (Case c :
         {Case{0, U' '}, Case{32, U' '}, Case{65, U'A'}, Case{1, U'\u263A'}, Case{127, U'\u2302'},
          Case{130, U'\u00E9'}, Case{179, U'\u2502'}, Case{196, U'\u2500'}, Case{201, U'\u2554'},
          Case{219, U'\u2588'}, Case{225, U'\u00DF'}, Case{254, U'\u25A0'}, Case{255, U'\u00A0'}}) {
        EXPECT_EQ(unicodeOfCodePage437(static_cast<std::uint8_t>(c.code)), c.shape)
            << "code " << c.code;
    }
}

TEST(CodePage437, EveryShapeLeadsBackToItsCode) {
    for (int code = 1; code < 256; ++code) {
        auto back = codePage437Of(unicodeOfCodePage437(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_FALSE(codePage437Of(U'\u20AC').has_value());
    EXPECT_EQ(codePage437Of(U' '), 32);
}

}  // namespace
}  // namespace quorvex::frontends
