/*
 * Checks how the words after DIR become options, and how those options then choose and order
 * directory entries. parseDirArguments returns an error text beside the options, and an empty
 * error means the words were accepted. The filter and sort tests start from switch words too,
 * handing the parsed attributes to passes and the parsed order to sortEntries, so a change in
 * parsing can show up as a failure there. The entries are built in memory.
 */
#include "machine/interpreter/dir_options.h"

#include <gtest/gtest.h>

namespace quorvex::interpreter {
namespace {

TEST(ParseDirArguments, SwitchesInAnyCaseAndPlace) {
    DirParse parse = parseDirArguments({"*.TXT", "/w", "/P", "/s"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.target, "*.TXT");
    EXPECT_EQ(parse.options.style, ListingStyle::Wide);
    EXPECT_EQ(parse.options.paging, Paging::PauseEachScreen);
    EXPECT_EQ(parse.options.recursion, Recursion::Subdirectories);

    // Bare wins over wide whichever comes first.
    EXPECT_EQ(parseDirArguments({"/B", "/W"}).options.style, ListingStyle::Bare);
    EXPECT_EQ(parseDirArguments({"/W", "/B"}).options.style, ListingStyle::Bare);
}

TEST(ParseDirArguments, RefusesWhatItDoesNotKnow) {
    EXPECT_EQ(parseDirArguments({"/Q"}).error, "Invalid switch - /Q");
    EXPECT_EQ(parseDirArguments({"/A:X"}).error, "Invalid switch - /A:X");
    // A minus reverses the key after it, so one with no key is refused, and the message repeats
    // the whole word.
    EXPECT_EQ(parseDirArguments({"/O:-"}).error, "Invalid switch - /O:-");
    EXPECT_EQ(parseDirArguments({"/WW"}).error, "Invalid switch - /WW");
    EXPECT_EQ(parseDirArguments({"A", "B"}).error, "Too many parameters - B");
}

TEST(ParseDirArguments, AnEmptyQuotedWordNamesNothing) {
    // Neither empty word may take the target's place: the first would leave "*.TXT" one parameter
    // too many, the last would be the extra one itself.
    DirParse parse = parseDirArguments({"", "*.TXT", ""});
    EXPECT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.target, "*.TXT");
}

TEST(AttributeFilter, SwitchSelectsEntries) {
    dos::Attributes file{.archive = true};
    dos::Attributes directory{.directory = true};
    dos::Attributes hiddenFile{.hidden = true, .archive = true};
    dos::Attributes systemFile{.system = true};
    dos::Attributes hiddenDirectory{.hidden = true, .directory = true};
    struct Case {
        std::vector<std::string> words;
        bool file, directory, hiddenFile, systemFile, hiddenDirectory;
    };
    // With no switch, hidden and system entries are left out; a bare /A lets them all in. Letters
    // add up: /A:H-D wants hidden and refuses directories, so hiddenFile passes and
    // hiddenDirectory does not.
    const Case cases[] = {
        {{}, true, true, false, false, false},          {{"/A"}, true, true, true, true, true},
        {{"/A:D"}, false, true, false, false, true},    {{"/AD"}, false, true, false, false, true},
        {{"/A:-D"}, true, false, true, true, false},    {{"/A:H"}, false, false, true, false, true},
        {{"/A:H-D"}, false, false, true, false, false},
    };
    for (const Case& item : cases) {
        DirParse parse = parseDirArguments(item.words);
        ASSERT_EQ(parse.error, "");
        // Refers into parse, which has to outlive the checks below.
        const AttributeFilter& filter = parse.options.attributes;
        std::string label = item.words.empty() ? "(none)" : item.words.front();
        EXPECT_EQ(passes(filter, file), item.file) << label;
        EXPECT_EQ(passes(filter, directory), item.directory) << label;
        EXPECT_EQ(passes(filter, hiddenFile), item.hiddenFile) << label;
        EXPECT_EQ(passes(filter, systemFile), item.systemFile) << label;
        EXPECT_EQ(passes(filter, hiddenDirectory), item.hiddenDirectory) << label;
    }
}

dos::DirectoryEntry entry(std::string name, bool directory, std::uint64_t size = 0,
                          std::time_t modified = 0) {
    dos::DirectoryEntry result;
    result.name = std::move(name);
    result.attributes.directory = directory;
    result.size = size;
    result.modified = modified;
    return result;
}

std::vector<std::string> sortedNames(const std::vector<dos::DirectoryEntry>& entries,
                                     const std::vector<std::string>& words) {
    std::vector<const dos::DirectoryEntry*> pointers;
    // The pointers lead into the caller's vector, so sorting reorders them and leaves entries as
    // it was for the next call.
    for (const auto& item : entries) pointers.push_back(&item);
    sortEntries(pointers, parseDirArguments(words).options.order);
    std::vector<std::string> names;
    for (const auto* item : pointers) names.push_back(item->name);
    return names;
}

TEST(SortEntries, OrdersByTheKeysAndKeepsDotEntriesFirst) {
    std::vector<dos::DirectoryEntry> entries = {
        entry(".", true),
        entry("..", true),
        entry("ZED.TXT", false, 5, 30),
        entry("!FIRST.DOC", false, 900, 10),
        entry("BIN", true, 0, 20),
        entry("ALPHA.C", false, 70, 40),
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(sortedNames(entries, {}),
              (Names{".", "..", "ZED.TXT", "!FIRST.DOC", "BIN", "ALPHA.C"}));
    // "!" sorts before "." in ASCII, so plain name order would put !FIRST.DOC above the dot
    // entries.
    EXPECT_EQ(sortedNames(entries, {"/O:N"}),
              (Names{".", "..", "!FIRST.DOC", "ALPHA.C", "BIN", "ZED.TXT"}));
    // /O without keys puts directories ahead of files, then goes by name; /O:N above mixes BIN in
    // with the files.
    EXPECT_EQ(sortedNames(entries, {"/O"}),
              (Names{".", "..", "BIN", "!FIRST.DOC", "ALPHA.C", "ZED.TXT"}));
    // Largest first: 900, 70, 5, then BIN with 0. The dot entries have size 0 too, yet stay on
    // top.
    EXPECT_EQ(sortedNames(entries, {"/O:-S"}),
              (Names{".", "..", "!FIRST.DOC", "ALPHA.C", "ZED.TXT", "BIN"}));
    // BIN has no extension and comes before C, DOC and TXT.
    EXPECT_EQ(sortedNames(entries, {"/O:E"}),
              (Names{".", "..", "BIN", "ALPHA.C", "!FIRST.DOC", "ZED.TXT"}));
    // Oldest first, by modified times 10, 20, 30, 40; the colon may be left out.
    EXPECT_EQ(sortedNames(entries, {"/OD"}),
              (Names{".", "..", "!FIRST.DOC", "BIN", "ZED.TXT", "ALPHA.C"}));
}

}  // namespace
}  // namespace quorvex::interpreter
