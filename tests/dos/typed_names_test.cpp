// Names typed at the machine are code page 437; the host names its files in UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "dos/dos_fixture.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using Mode = dos::Dos::OpenMode;

// "März", "café", "Été" as typed (code page 437) and as the host spells them (UTF-8).
const std::string TypedMarz = "M\x84rz";
const std::string HostMarz = "M\xC3\xA4rz";
const std::string TypedCafe = "caf\x82.txt";
const std::string HostCafe = "caf\xC3\xA9.txt";
const std::string TypedEte = "\x90t\x82.txt";
const std::string HostEte = "\xC3\x89t\xC3\xA9.txt";

class TypedNamesTest : public DosFixture {};

TEST_F(TypedNamesTest, MadeUnderTheHostsSpelling) {
    dos().makeDirectory(TypedMarz);
    dos().openFile(TypedMarz + "\\Fotos " + TypedMarz + ".txt", Mode::CreateNew);
    EXPECT_EQ(namesIn(tree.root()), std::set<std::string>{HostMarz});
    EXPECT_EQ(namesIn(tree.root() / HostMarz), std::set<std::string>{"Fotos " + HostMarz + ".txt"});
    // The typed name finds what it made.
    dos().changeDirectory(TypedMarz);
    EXPECT_TRUE(dos().stat("Fotos " + TypedMarz + ".txt"));
}

TEST_F(TypedNamesTest, HostNamesFoundAndRenamedByTyping) {
    tree.file(HostCafe, "c");
    EXPECT_TRUE(dos().stat(TypedCafe));
    dos().rename(TypedCafe, TypedEte);
    EXPECT_EQ(namesIn(tree.root()), std::set<std::string>{HostEte});
    dos().deleteFiles(TypedEte);
    EXPECT_TRUE(namesIn(tree.root()).empty());
    // A host name that is not UTF-8 (an old Latin-1 one) is still found by its own bytes.
    tree.file("caf\xE9.txt", "l");
    EXPECT_TRUE(dos().stat("caf\xE9.txt"));
}

TEST_F(TypedNamesTest, ShortNamesHoldTheCodePagesCapitalsAndAreFoundByThem) {
    tree.file(HostCafe, "c");
    std::vector<dos::DirectoryEntry> entries = dos().listDirectory("C:\\");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "CAF\xC3\x89.TXT");  // CAFÉ.TXT
    std::optional<dos::DirectoryEntry> typed = dos().stat("CAF\x90.TXT");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->longName, HostCafe);
}

TEST_F(TypedNamesTest, UnicodeNamesPassAsTheyAre) {
    // A long name copied from the host or an archive is UTF-8 already, letters the code page
    // lacks included.
    const std::string russian = "\xD0\x94\xD0\xBE\xD0\xBA.txt";
    dos().openFile(russian, Mode::CreateNew);
    dos().makeDirectory(HostMarz);
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{russian, HostMarz}));
}

TEST_F(TypedNamesTest, HeldDirectoriesTakeTypedNamesToo) {
    std::unique_ptr<dos::HeldDirectory> held = dos().holdDirectory("C:\\");
    held->makeDirectory(TypedMarz);
    std::unique_ptr<dos::PendingFile> pending =
        held->openPendingFile(TypedCafe, dos::ExistingFile::Refuse);
    pending->file().write("x");
    pending->commit();
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{HostCafe, HostMarz}));
    EXPECT_TRUE(held->stat(TypedCafe, dos::AttributeDetail::Host));
}

}  // namespace
}  // namespace quorvex::testing
