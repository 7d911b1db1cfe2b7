// Attributes: read-only on the host's write bits; hidden, system and archive kept in the
// user.DOSATTRIB extended attribute where the host file system has one.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/dos_fixture.h"
#include "machine/dos/host/kept_attributes.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// Gives the attribute's raw bytes, any closing NUL included. A missing attribute, any other error
// and a value longer than the 64-byte buffer all come back as an empty string.
std::string keptValue(const fs::path& path) {
    char value[64];
    ssize_t length = ::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
    return length < 0 ? std::string() : std::string(value, static_cast<std::size_t>(length));
}

// Finds out by writing an attribute under a name of its own, so the user.DOSATTRIB value under
// test is not touched.
bool hostKeepsAttributes(const fs::path& path) {
    return ::setxattr(path.c_str(), "user.quorvex-test", "1", 1, 0) == 0;
}

class AttributesTest : public DosFixture {
  protected:
    AttributesTest() {
        tree.file("A.TXT", "a");
        tree.file(".profile", "p");
        tree.directory("DOCS");
    }
};

TEST_F(AttributesTest, HiddenSystemAndArchiveAreKeptOnTheHost) {
    if (!hostKeepsAttributes(tree.root() / "A.TXT")) GTEST_SKIP() << "no user xattrs here";
    dos::Attributes plain = dos().stat("A.TXT")->attributes;
    EXPECT_TRUE(plain.archive);
    EXPECT_FALSE(plain.hidden || plain.system || plain.readOnly);

    // readOnly is left unset here, and the checks below find it still false: a change touches just
    // the attributes it names.
    dos::AttributeChange change;
    change.hidden = true;
    change.system = true;
    change.archive = false;
    dos().setAttributes("A.TXT", change);
    // Hidden is 0x2 and system 0x4, together 0x6; archive, 0x20, is cleared. The explicit length
    // of 4 keeps the closing NUL in the comparison, which a plain literal would lose.
    EXPECT_EQ(keptValue(tree.root() / "A.TXT"), std::string("0x6\0", 4));
    dos::Attributes kept = dos().stat("a.txt")->attributes;
    EXPECT_TRUE(kept.hidden);
    EXPECT_TRUE(kept.system);
    EXPECT_FALSE(kept.archive);
    EXPECT_FALSE(kept.readOnly);
    // Listings that ask for them see them; DEL leaves hidden and system files alone.
    dos::ListOptions options;
    EXPECT_TRUE(dos().listDirectory("C:\\", options)[0].attributes.hidden);
    options.detail = dos::AttributeDetail::Host;
    EXPECT_FALSE(dos().listDirectory("C:\\", options)[0].attributes.hidden);
    // The same code a missing name gives, whether the file is named outright or matched by a
    // wildcard.
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("A.TXT"); }), 53);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("*.TXT"); }), 53);

    dos::AttributeChange back;
    back.hidden = false;
    back.system = false;
    back.archive = true;
    back.readOnly = true;
    dos().setAttributes("A.TXT", back);
    // The two trues are read-only and archive, the ones `back` switched on.
    EXPECT_EQ(dos().stat("A.TXT")->attributes, (dos::Attributes{true, false, false, false, true}));
    EXPECT_EQ(fs::status(tree.root() / "A.TXT").permissions() & fs::perms::owner_write,
              fs::perms::none);
    // Directories keep them too.
    dos::AttributeChange hide;
    hide.hidden = true;
    dos().setAttributes("DOCS", hide);
    EXPECT_TRUE(dos().stat("DOCS")->attributes.hidden);
    EXPECT_TRUE(dos().stat("DOCS")->attributes.directory);
}

TEST_F(AttributesTest, WhatTheHostCannotKeepIsRefused) {
    dos::AttributeChange show;
    show.hidden = false;
    // A dot name is hidden by its name.
    EXPECT_EQ(failureOf([&] { dos().setAttributes(".profile", show); }), 5);
    // A file system without extended attributes: a refusal, and nothing changed.
    host.failEvery(dos::HostCall::SetAttribute, ENOTSUP);
    dos::AttributeChange change;
    change.system = true;
    // Read-only needs just the host's write bits, so it could succeed by itself. Asking for it
    // along with system shows that the refusal of one leaves the other undone too.
    change.readOnly = true;
    EXPECT_EQ(failureOf([&] { dos().setAttributes("A.TXT", change); }), 5);
    host.heal();
    EXPECT_FALSE(dos().stat("A.TXT")->attributes.readOnly);
    EXPECT_EQ(failureOf([&] { dos().setAttributes("GONE.TXT", change); }), 53);
    EXPECT_EQ(failureOf([&] { dos().setAttributes("Z:\\PKZIP.EXE", change); }), 75);
    // Asking for nothing new writes nothing.
    dos::AttributeChange same;
    // A new file already counts as archive with no value kept, so this change asks for what is
    // there. Any attempt to write it would meet the EIO set up below and show as a failure instead
    // of 0.
    same.archive = true;
    host.failEvery(dos::HostCall::SetAttribute, EIO);
    EXPECT_EQ(failureOf([&] { dos().setAttributes("A.TXT", same); }), 0);
    host.heal();
}

TEST(KeptAttributes, ValuesOtherProgramsWrite) {
    struct Case {
        std::string value;
        std::optional<std::uint32_t> bits;
    };
    // The text is read as hexadecimal up to a NUL or the end, and the 0x prefix is required:
    // "0x22" gives 0x22, but "22" gives nothing. Values holding a NUL need their length spelled
    // out, or std::string would stop at the first one.
    const Case cases[] = {
        {std::string("0x20\0", 5), 0x20},
        {"0x22", 0x22},
        {std::string("0x2\0\3\0\3\0\0\0\x11\0\0\0", 14), 0x2},  // a binary form after the text
        {"0X7", 0x7},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"22", std::nullopt},
        {"0xZZ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::parseKeptAttributes(c.value), c.bits) << c.value;
}

}  // namespace
}  // namespace quorvex::testing
