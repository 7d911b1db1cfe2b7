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

namespace quorvex::pc {
namespace {

TEST(CodePage437, TypedTextAndHostNames) {
    struct Case {
        std::string_view codes;  // as typed at the machine
        std::string_view utf8;   // as the host spells it
    };
    for (Case c : {Case{"ABC txt", "ABC txt"}, Case{"M\x84rz", "M\xC3\xA4rz"},
                   Case{"\x90t\x82", "\xC3\x89t\xC3\xA9"},
                   Case{"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"}}) {
        EXPECT_EQ(utf8OfCodePage437(c.codes), c.utf8) << c.codes;
        EXPECT_EQ(codePage437Text(c.utf8), c.codes) << c.codes;
        EXPECT_TRUE(isUtf8(c.utf8));
    }
    // Typed letters beyond ASCII are never well-formed UTF-8; nor are cut, overlong or
    // surrogate sequences, each of whose bytes shows as '?'.
    for (std::string_view bad :
         {"M\x84rz", "caf\x82", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x95"})
        EXPECT_FALSE(isUtf8(bad)) << bad;
    EXPECT_EQ(codePage437Text("a\xC0\xAF"
                              "b"),
              "a??b");
    EXPECT_EQ(codePage437Text("\xD0\x94ok"), "?ok");  // a letter the code page lacks
}

}  // namespace
}  // namespace quorvex::pc
