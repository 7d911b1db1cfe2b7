// Files changed behind the shell's back while it shows them: each command meets the change,
// says so, and the shell goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario.h"

namespace quorvex {
namespace {

using testing::Scenario;
namespace fs = std::filesystem;

constexpr int ActionRow = 5;  // one row of entries

struct Change {
    const char* name;
    void (*apply)(const fs::path& file);
};

const Change Changes[] = {
    {"removed", [](const fs::path& file) { fs::remove(file); }},
    {"replaced by a directory",
     [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
     }},
};

TEST(ChangedBehind, ATaggedFileChangedWhileShownIsMetByEachCommand) {
    const std::pair<const char*, int> commands[] = {
        {"UN/ZIP", 5}, {"RENAME", 6}, {"SCAN", 7}, {"LIST", 9}, {"EDIT", 10},
    };
    for (const Change& change : Changes) {
        for (auto [command, number] : commands) {
            SCOPED_TRACE(std::string(command) + ", the file " + change.name);
            Scenario scenario;
            scenario.c.file("FILE.TXT", "text\r\n");
            scenario.c.file("OTHER.TXT", "other\r\n");
            fs::path file = scenario.c.root() / "FILE.TXT";
            // The viewer and the editor are the system drive's own.
            scenario.frontend.whenRowShows(8, "Quorvex.",
                                           [&] { scenario.state().startDir = "Z:\\"; });
            scenario.frontend.whenRowShows(1, "C:\\", [&] { change.apply(file); });
            scenario.clickDrive('C');
            scenario.clickCell(3, 1);  // FILE.TXT, as the panel still shows it
            scenario.clickCommand(number, ActionRow);
            ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
            std::string screen = scenario.dump();
            // Whatever the command made of it, the other file is untouched and the shell
            // still answers: a right click leads back to the drive screen and out.
            EXPECT_TRUE(fs::exists(scenario.c.root() / "OTHER.TXT")) << screen;
            EXPECT_EQ(fs::is_directory(file), std::string(change.name) != "removed");
            for (int step = 0; step < 6; ++step) scenario.script.key(27);
            for (int step = 0; step < 6; ++step) scenario.script.click(40, 40, 2);
            EXPECT_EQ(scenario.run(), Scenario::Outcome::Ended) << screen << "\n"
                                                                << scenario.dump();
        }
    }
}

}  // namespace
}  // namespace quorvex
