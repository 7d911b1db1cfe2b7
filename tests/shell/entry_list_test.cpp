/*
 * Checks two bounded name lists: one that renames, cuts and sorts what a listing gave, and one
 * that collects picks in the order they come. Both count their slots from 1 and keep the number in
 * use in count, so fill and contents convert between that layout and plain vectors. Going past the
 * bounds raises failure 9, which failureOf lets a test compare as a number.
 */
#include "core/entry_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_of.h"

namespace quorvex {
namespace {

using testing::failureOf;

// Slot 1 takes names[0], and so on. The count is set after clear and before the loop, which uses
// it as its bound.
void fill(EntryList& entries, const std::vector<std::string>& names) {
    entries.clear();
    entries.count = static_cast<int>(names.size());
    for (int slot = 1; slot <= entries.count; ++slot)
        entries.at(slot) = names[static_cast<std::size_t>(slot - 1)];
}

std::vector<std::string> contents(const EntryList& entries) {
    std::vector<std::string> names;
    for (int slot = 1; slot <= entries.count; ++slot) names.push_back(entries[slot]);
    return names;
}

TEST(EntryList, FinishRenamesCutsAndSorts) {
    struct Case {
        const char* name;
        std::vector<std::string> listed;
        std::vector<std::string> finished;
    };
    // Order goes by character code after renaming and cutting to 12 characters. "[ABCDEFGHIJK]"
    // has 13, so it loses its closing bracket and then sorts before "[ABCDEFGHIJ]", since K (75)
    // is lower than ] (93). The renamed special entries are exactly 12 long and lead the
    // directories because a blank follows their bracket.
    const Case cases[] = {
        {"subdirectory",
         {"[.]", "[..]", "B.TXT", "A.TXT"},
         {"A.TXT", "B.TXT", "[ PREV DIR ]", "[ ROOT DIR ]"}},
        {"root has no special entries", {"[DOCS]", "README.TXT"}, {"README.TXT", "[DOCS]"}},
        {"codes below the bracket, directories, then codes above it",
         {"~TILDE", "_UNDER", "[DIR]", "1ST", "@AT", "!BANG", "ZED", "^CARET", "[..]", "a"},
         {"!BANG", "1ST", "@AT", "ZED", "[ PREV DIR ]", "[DIR]", "^CARET", "_UNDER", "a",
          "~TILDE"}},
        {"twelve kept, thirteen cut",
         {"ABCDEFGH.TXT", "[ABCDEFGHIJ]", "[ABCDEFGHIJK]"},
         {"ABCDEFGH.TXT", "[ABCDEFGHIJK", "[ABCDEFGHIJ]"}},
        {"names equal in twelve end up together",
         {"[LONGNAME12]X", "B", "[LONGNAME12]Y", "A"},
         {"A", "B", "[LONGNAME12]", "[LONGNAME12]"}},
        {"a prefix sorts first", {"AB", "A", "ABC"}, {"A", "AB", "ABC"}},
        {"an empty entry sorts first", {"B", ""}, {"", "B"}},
        {"codes above 127 compare unsigned", {"\x82X", "ZZ"}, {"ZZ", "\x82X"}},
    };
    for (const Case& test : cases) {
        EntryList entries;
        fill(entries, test.listed);
        entries.finishEntries();
        EXPECT_EQ(contents(entries), test.finished) << test.name;
        // The slot after the last one must stay empty, so sorting may not leave a stray name
        // behind.
        EXPECT_EQ(entries[entries.count + 1], "") << test.name;
    }
}

TEST(EntryList, NothingFoundDisplayLeavesTheCountAndHigherSlots) {
    EntryList entries;
    fill(entries, {"File", "not", "found"});
    // Lies above the count of 3, so it shows that only the first three slots are rewritten.
    entries.at(4) = "left";
    entries.markNothingFound();
    EXPECT_EQ(entries.count, 3);
    EXPECT_EQ(entries[1], "    ");
    EXPECT_EQ(entries[2], "    ");
    EXPECT_EQ(entries[3], "NO FILES OR DIRECTORIES");
    EXPECT_EQ(entries[4], "left");
}

TEST(EntryList, SlotsOutsideTheListFailWith9AndClearKeepsSlotZero) {
    EntryList entries;
    // Slots 0 and 260 are the outermost valid ones. Clearing empties 260 but spares 0, while -1
    // and 261 must fail.
    entries.at(0) = "zero";
    entries.at(260) = "last";
    entries.clear();
    EXPECT_EQ(entries[0], "zero");
    EXPECT_EQ(entries[260], "");
    for (int slot : {-1, 261})
        EXPECT_EQ(failureOf([&] { static_cast<void>(entries[slot]); }), 9) << slot;
}

TEST(SelectionList, AddsInClickOrderUpTo102AndDropEmptiesSlotOne) {
    SelectionList selection;
    for (int name = 1; name <= 102; ++name) selection.add("F" + std::to_string(name));
    EXPECT_EQ(selection.count, 102);
    EXPECT_EQ(selection[1], "F1");
    EXPECT_EQ(selection[102], "F102");
    // A refused name must leave the count at 102, so the list stays usable after the failure.
    EXPECT_EQ(failureOf([&] { selection.add("F103"); }), 9);
    EXPECT_EQ(selection.count, 102);
    selection.drop();
    EXPECT_EQ(selection.count, 0);
    EXPECT_EQ(selection[1], "");
}

}  // namespace
}  // namespace quorvex
