// A many-file COPY while another program changes the target directory under its workers:
// every file arrives whole, and nothing of the copy's own is left behind. Run under
// ThreadSanitizer too (make test's build-tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "interpreter/interpreter_fixture.h"

namespace quorvex::testing {
namespace {

class CopyRaceTest : public InterpreterTest {};

TEST_F(CopyRaceTest, AManyFileCopyWhoseTargetChangesWhileItsWorkersRunEndsWithEveryFile) {
    constexpr int Count = 300;
    for (int index = 0; index < Count; ++index)
        tree.file("MANY/F" + std::to_string(index) + ".TXT", "content " + std::to_string(index));
    std::filesystem::path target = tree.directory("NEW");
    std::atomic<bool> copying = true;
    // Names come and go, and a directory is made and renamed, while the copy runs.
    std::thread other([&] {
        std::error_code ignored;
        for (int round = 0; copying; ++round) {
            std::filesystem::path name = target / ("other" + std::to_string(round % 7) + ".tmp");
            std::ofstream(name) << "x";
            std::filesystem::create_directory(target / "sub", ignored);
            std::filesystem::rename(target / "sub", target / "sub2", ignored);
            std::filesystem::remove(target / "sub2", ignored);
            std::filesystem::remove(name, ignored);
        }
    });
    run("COPY MANY\\*.* NEW");
    copying = false;
    other.join();
    EXPECT_TRUE(screenShows(std::to_string(Count) + " file(s) copied")) << screen();
    for (int index = 0; index < Count; ++index) {
        std::string name = "F" + std::to_string(index) + ".TXT";
        ASSERT_EQ(hostBytes(target / name), "content " + std::to_string(index)) << name;
    }
    for (const std::string& name : namesIn(target))
        EXPECT_EQ(name.rfind(".~qv", 0), std::string::npos) << name;
}

}  // namespace
}  // namespace quorvex::testing
