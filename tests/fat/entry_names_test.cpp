// The names a new entry gets, and the DOS stamps of times: the rules that are easy to get
// subtly wrong, as tables.
#include "machine/dos/fat/entry_names.h"

#include <gtest/gtest.h>

#include "machine/dos/fat/long_names.h"
#include "support/failure_of.h"

namespace quorvex::dos::fat {
namespace {

// A root directory holding README.TXT and "report for march.txt" (REPORT~1.TXT).
DirectoryListing occupied() {
    std::string slots;
    ShortEntry readme;
    readme.name = *rawShortName("README.TXT");
    slots += encodeEntry(readme);
    ShortEntry report;
    report.name = *rawShortName("REPORT~1.TXT");
    std::vector<std::string> reportSlots = *longNameSlots("report for march.txt", report.name);
    for (const std::string& slot : reportSlots) slots += slot;
    slots += encodeEntry(report);
    slots.resize(16 * EntryBytes, '\0');
    return readListing(0, slots);
}

TEST(EntryNames, ShortWhereTheShortNameSaysItAllLongElse) {
    struct Case {
        const char* typed;
        const char* shortName;
        std::uint8_t caseBits;
        bool longName;
    };
    const Case cases[] = {
        {"NOTES.TXT", "NOTES.TXT", 0, false},
        {"notes.txt", "NOTES.TXT", entry_bits::LowerBase | entry_bits::LowerExtension, false},
        {"notes.TXT", "NOTES.TXT", entry_bits::LowerBase, false},
        {"1999.DAT", "1999.DAT", 0, false},
        {"Notes.txt", "NOTES.TXT", 0, true},  // mixed case needs the long name
        {"readme.txt", "README.TXT", entry_bits::LowerBase | entry_bits::LowerExtension, false},
        {"ReadMe.txt", "README~1.TXT", 0, true},  // README.TXT is taken
        {"report for april.txt", "REPORT~2.TXT", 0, true},
        {"a.b.c", "AB~1.C", 0, true},
        {"hot+cold", "HOT_CO~1", 0, true},
        // Code page 437's letters as its capitals: byte 12 cannot tell é from É.
        {"caf\xC3\xA9.txt", "CAF\xC3\x89.TXT", 0, true},
        {"CAF\x90.TXT", "CAF\xC3\x89.TXT", 0, false},  // CAFÉ.TXT typed in the code page
        {"cr\xC3\xA8me.txt", "CREME~1.TXT", 0, true},  // è has no capital there
    };
    DirectoryListing listing = occupied();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EntryNames names = entryNames(c.typed, listing);
        EXPECT_EQ(shownShortName(names.shortName), c.shortName);
        EXPECT_EQ(names.caseBits, c.caseBits);
        EXPECT_EQ(!names.longSlots.empty(), c.longName);
        if (!c.longName) continue;
        // The long name reads back, bound to its short name by the checksum.
        DirectoryListing written = readListing(0, [&] {
            std::string slots;
            for (const std::string& slot : names.longSlots) slots += slot;
            ShortEntry entry;
            entry.name = names.shortName;
            return slots + encodeEntry(entry);
        }());
        ASSERT_EQ(written.entries.size(), 1u);
        EXPECT_EQ(written.entries[0].longName, c.typed);
    }
    for (const std::string& refused :
         std::vector<std::string>{"a*b", "x?.txt", "a/b", "", "...", std::string(256, 'x')})
        EXPECT_EQ(testing::failureOf([&] { entryNames(refused, listing); }), 64) << refused;
}

TEST(EntryNames, LongNameSlotsOfAnotherShortNameAreNotTaken) {
    std::string slots;
    ShortEntry entry;
    entry.name = *rawShortName("OTHER.TXT");
    // Slots made for README.TXT before OTHER.TXT: an orphan, never OTHER.TXT's long name.
    std::vector<std::string> orphan =
        *longNameSlots("read me first.txt", *rawShortName("README.TXT"));
    for (const std::string& slot : orphan) slots += slot;
    slots += encodeEntry(entry);
    DirectoryListing listing = readListing(0, slots);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].longName, "");
    EXPECT_EQ(listing.entries[0].firstSlot, listing.entries[0].slot);
}

TEST(DosStamps, TimesOutsideTheDosRangeAreHeldAtItsEnds) {
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        std::time_t time;
        std::time_t stamped;  // what the stamp reads back as
    };
    const Case cases[] = {
        {315532800, 315532800},    // 1980-01-01 00:00:00
        {315532801, 315532800},    // two-second steps
        {100, 315532800},          // before 1980
        {946684799, 946684798},    // 1999-12-31 23:59:59
        {4354819199, 4354819198},  // 2107-12-31 23:59:59
        {5000000000, 4354819198},  // after 2107
    };
    for (const Case& c : cases) {
        DosStamp stamp = dosOfTime(c.time);
        EXPECT_EQ(timeOfDos(stamp.date, stamp.time), c.stamped) << c.time;
    }
}

}  // namespace
}  // namespace quorvex::dos::fat
