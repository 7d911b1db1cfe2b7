// The directory walk: depth first in name order, never through links, never twice.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_fixture.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using Kind = dos::WalkEvent::Kind;

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a kind is added.
std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::File:
            return "file";
        case Kind::EnterDirectory:
            return "enter";
        case Kind::LeaveDirectory:
            return "leave";
        case Kind::LinkedDirectory:
            return "link";
        case Kind::Unreadable:
            return "unreadable";
    }
    return "?";
}

// Builds one tree for the tests below and turns a walk over it into lines of text, so that order,
// paths and depth are compared together.
class WalkTest : public DosFixture {
  protected:
    WalkTest() {
        tree.file("top/b.txt", "bb");
        tree.file("top/a file.dat", "a");
        tree.file("top/sub/deep/x.txt", "x");
        tree.directory("top/empty");
        tree.file("outside/secret.txt", "s");
        // "out" leads out of the walked tree and "up" leads back to a directory above itself, so a
        // walk that followed links would list secret.txt or go round in a circle.
        fs::create_directory_symlink(tree.root() / "outside", tree.root() / "top" / "out");
        fs::create_directory_symlink(tree.root() / "top", tree.root() / "top" / "sub" / "up");
    }

    // Each event as "kind path [longPath] depth".
    std::vector<std::string> walk(std::string_view top, dos::ListOptions options = {},
                                  std::function<dos::WalkStep(const dos::WalkEvent&)> decide = {}) {
        std::vector<std::string> events;
        dos().walk(
            top,
            [&](const dos::WalkEvent& event) {
                // The event is recorded before decide is asked, so the event answered with Stop or
                // SkipDirectory is still in the list.
                events.push_back(kindName(event.kind) + " " + event.path + " [" + event.longPath +
                                 "] " + std::to_string(event.depth));
                // An empty std::function tests false, so a walk without decide runs to its end.
                return decide ? decide(event) : dos::WalkStep::Continue;
            },
            options);
        return events;
    }
};

TEST_F(WalkTest, VisitsEveryEntryOnceAndNeverFollowsLinks) {
    // Files, directories and links are sorted together by name. Enter and leave carry the depth of
    // the directory itself and its contents are one deeper: SUB is 0, DEEP is 1, X.TXT is 2. The
    // long path is relative to the top.
    EXPECT_EQ(walk("C:\\TOP"), (std::vector<std::string>{
                                   "file C:\\TOP\\AFILE~1.DAT [a file.dat] 0",
                                   "file C:\\TOP\\B.TXT [b.txt] 0",
                                   "enter C:\\TOP\\EMPTY [empty] 0",
                                   "leave C:\\TOP\\EMPTY [empty] 0",
                                   "link C:\\TOP\\OUT [out] 0",
                                   "enter C:\\TOP\\SUB [sub] 0",
                                   "enter C:\\TOP\\SUB\\DEEP [sub\\deep] 1",
                                   "file C:\\TOP\\SUB\\DEEP\\X.TXT [sub\\deep\\x.txt] 2",
                                   "leave C:\\TOP\\SUB\\DEEP [sub\\deep] 1",
                                   "link C:\\TOP\\SUB\\UP [sub\\up] 1",
                                   "leave C:\\TOP\\SUB [sub] 0",
                               }));
}

TEST_F(WalkTest, PatternsSkipsAndStops) {
    dos::ListOptions text;
    // The pattern filters files only: "a file.dat" disappears, while EMPTY, OUT and SUB are still
    // reported though they do not match.
    text.pattern = "*.TXT";
    // Skipping "sub" on its enter event also drops its leave event, so the list ends with the
    // enter line.
    std::vector<std::string> events = walk("C:\\TOP", text, [](const dos::WalkEvent& event) {
        return event.entry.longName == "sub" ? dos::WalkStep::SkipDirectory
                                             : dos::WalkStep::Continue;
    });
    EXPECT_EQ(events, (std::vector<std::string>{
                          "file C:\\TOP\\B.TXT [b.txt] 0",
                          "enter C:\\TOP\\EMPTY [empty] 0",
                          "leave C:\\TOP\\EMPTY [empty] 0",
                          "link C:\\TOP\\OUT [out] 0",
                          "enter C:\\TOP\\SUB [sub] 0",
                      }));
    events = walk("C:\\", {}, [](const dos::WalkEvent& event) {
        return event.kind == Kind::File ? dos::WalkStep::Stop : dos::WalkStep::Continue;
    });
    // OUTSIDE sorts before TOP, so its file is the first one met. Being last in the list shows
    // that nothing was reported after Stop.
    EXPECT_EQ(events.back(), "file C:\\OUTSIDE\\SECRET.TXT [outside\\secret.txt] 1");
}

TEST_F(WalkTest, UnreadableDirectoriesAreReportedAndPassed) {
    // The root is read first, then TOP, EMPTY and SUB.
    host.failCallOf(dos::HostCall::OpenDirectory, 3, EACCES);
    std::vector<std::string> events = walk("C:\\TOP");
    host.heal();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "unreadable C:\\TOP\\SUB [sub] 0");
    // The leave event comes even when the directory could not be read, so a caller may rely on it
    // to undo what it did on entering.
    EXPECT_EQ(events.back(), "leave C:\\TOP\\SUB [sub] 0");
}

// Descriptors open in this process.
int openDescriptors() {
    int count = 0;
    // Listing the directory itself takes a descriptor. It is counted on each call, so differences
    // between two counts are right.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(WalkTest, ADirectoryIsEnteredThroughTheOneAboveItAndNeverThroughALinkPutThereMeanwhile) {
    std::unique_ptr<dos::WalkedDirectory> top = dos().openDirectory("C:\\TOP");
    std::vector<dos::DirectoryEntry> entries = top->list({});
    // The name must be in the listing, since the result of the search is dereferenced without a
    // check for the end.
    auto named = [&](const char* name) {
        return *std::find_if(entries.begin(), entries.end(),
                             [&](const dos::DirectoryEntry& entry) { return entry.name == name; });
    };
    // Another program puts a link to a directory outside where SUB was.
    fs::rename(tree.root() / "top" / "sub", tree.root() / "moved");
    fs::create_directory_symlink(tree.root() / "outside", tree.root() / "top" / "sub");
    // The entry was listed while SUB was a real directory. Opening must fail now, not lead into
    // "outside" through the link that has its name.
    EXPECT_EQ(failureOf([&] { top->open(named("SUB")); }), 76);
    // A link listed as one is followed.
    std::unique_ptr<dos::WalkedDirectory> out = top->open(named("OUT"));
    std::vector<dos::DirectoryEntry> outside = out->list({});
    // The list has three entries although the fixture put a single file there, which is why
    // SECRET.TXT is looked for at index 2.
    ASSERT_EQ(outside.size(), 3u);
    EXPECT_EQ(outside[2].name, "SECRET.TXT");
    EXPECT_EQ(out->identity(), dos().hostIdentity("C:\\OUTSIDE"));
}

TEST_F(WalkTest, ADeepTreeIsWalkedToItsBottomHoldingFewDescriptors) {
    fs::path deep = tree.root() / "deep";
    for (int level = 0; level < 300; ++level) deep /= "d";
    fs::create_directories(deep);
    std::ofstream(deep / "bottom.txt") << "b";
    int before = openDescriptors();
    int most = before;
    std::optional<int> bottom;
    dos().walk("C:\\DEEP", [&](const dos::WalkEvent& event) {
        // Counted inside the callback, while the walk still holds its directories open.
        most = std::max(most, openDescriptors());
        if (event.entry.longName == "bottom.txt") bottom = event.depth;
        return dos::WalkStep::Continue;
    });
    // The first "d" has depth 0 and the 300th has 299, so the file in it has 300.
    EXPECT_EQ(bottom, 300);
    // One descriptor held per level would come to about 300 at the bottom and fail here.
    EXPECT_LT(most - before, 150);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(WalkTest, FailuresOfTheTopAreThrown) {
    // A top that cannot be opened or read throws out of walk; only directories below it become
    // Unreadable events.
    EXPECT_EQ(failureOf([&] { walk("C:\\NOWHERE"); }), 76);
    EXPECT_EQ(failureOf([&] { walk("A:\\"); }), 71);
    host.failEvery(dos::HostCall::ReadDirectory, EIO);
    EXPECT_EQ(failureOf([&] { walk("C:\\TOP"); }), 57);
    host.heal();
    EXPECT_EQ(walk("Z:\\").size(), 3u);
}

}  // namespace
}  // namespace quorvex::testing
