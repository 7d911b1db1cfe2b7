// The sound system is reached only when something sounds: a run that plays no tone (or any run
// with --quiet) leaves no trace of a sound server's client in the home or runtime folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Everything below `folder`, for failure messages; empty when it holds nothing.
std::string contents(const std::filesystem::path& folder) {
    std::string listed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        listed += entry.path().string() + "\n";
    return listed;
}

struct SoundCase {
    const char* name;
    std::vector<std::string> arguments;
    bool reachesServerAfterTone;
};

TEST(SoundEndToEnd, NoSoundServerIsReachedBeforeTheFirstToneNorEverWhenQuiet) {
    const std::vector<SoundCase> cases = {
        {"sound on", {}, true},
        {"--quiet", {"--quiet"}, false},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        std::filesystem::path home = tree.directory("home");
        std::filesystem::path runtime = tree.directory("run");
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        tree.file("files/a.txt", "a\n");
        PtySession session(
            QUORVEX_BINARY, tree.root() / "files", 60, 80,
            {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(), "SDL_AUDIODRIVER="},
            c.arguments);
        ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
        EXPECT_EQ(contents(home) + contents(runtime), "") << "before any tone";

        // A click sounds a tone.
        session.click(18, 9);
        ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "A.TXT").has_value(); }))
            << session.dump();
        if (c.reachesServerAfterTone) {
            // The sound server's client makes its folder once it looks for the server: this
            // shows the folders above would tell of a connection made too early.
            EXPECT_TRUE(session.waitUntil([&] { return !contents(runtime).empty(); }))
                << "no sign of the sound system after a tone";
        } else {
            session.waitUntil([] { return false; }, std::chrono::milliseconds(500));
            EXPECT_EQ(contents(home) + contents(runtime), "") << "after a tone with --quiet";
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
