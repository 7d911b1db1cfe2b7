// Every host call of a small session fails in turn: the panel of C:, a COPY of one file to D:
// and a DEL of another, through the shell and its interpreter. Whatever call fails, the
// screen says so with a failure the errno stands for, no file is lost or half written, and
// nothing crashes or hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/shell.h"
#include "scenario.h"
#include "support/fault_walk.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::hostFile;
using testing::Reported;
using testing::reportedOn;
using testing::Scenario;

struct Session {
    Scenario scenario;
    std::string screens;  // what each step left on the screen
    std::vector<Scenario::Outcome> outcomes;

    Session() {
        scenario.c.file("A.TXT", "alpha");
        scenario.c.file("B.TXT", "bravo");
        scenario.c.file("DOCS/C.TXT", "charlie");
    }

    void step(const std::function<void(Shell&)>& body) {
        outcomes.push_back(scenario.runStep(body));
        screens += scenario.dump() + "\n";
    }

    void run() {
        scenario.clickDrive('C');
        outcomes.push_back(scenario.run());  // the drive screen, then the panel of C:
        screens += scenario.dump() + "\n";
        step([](Shell& shell) { shell.commandShell.run("COPY C:\\A.TXT D:\\"); });
        step([](Shell& shell) { shell.commandShell.run("DEL C:\\B.TXT"); });
    }
};

TEST(FaultWalk, EveryHostCallOfListCopyAndDeleteFailsCleanly) {
    Session clean;
    clean.run();
    const std::size_t calls = clean.scenario.host.calls.size();
    ASSERT_GT(calls, 20u);
    ASSERT_EQ(hostFile(clean.scenario.d.root() / "A.TXT"), "alpha") << clean.screens;
    ASSERT_FALSE(fs::exists(clean.scenario.c.root() / "B.TXT")) << clean.screens;
    ASSERT_FALSE(reportedOn(clean.screens).any) << clean.screens;

    std::set<std::string> callsFailed;
    std::size_t reportedRuns = 0;  // runs whose screen reported the failure
    for (int error : {EIO, EACCES, ENOSPC}) {
        for (std::size_t index = 0; index < calls; ++index) {
            Session session;
            session.scenario.host.failCall(static_cast<int>(index), error);
            session.run();
            std::string what = std::string(std::strerror(error)) + " on call " +
                               std::to_string(index) + " (" +
                               dos::hostCallName(clean.scenario.host.calls[index]) + ")";
            callsFailed.insert(dos::hostCallName(clean.scenario.host.calls[index]));
            // The shell goes on: it waits at the panel, the drive screen or a prompt.
            EXPECT_EQ(session.outcomes.front(), Scenario::Outcome::WaitingForInput) << what;
            Reported reported = reportedOn(session.screens);
            if (reported.any) ++reportedRuns;
            EXPECT_TRUE(reported.fits(error)) << what << "\n" << session.screens;
            // Nothing lost, nothing half written.
            const Scenario& s = session.scenario;
            EXPECT_EQ(hostFile(s.c.root() / "A.TXT"), "alpha") << what;
            EXPECT_EQ(hostFile(s.c.root() / "DOCS" / "C.TXT"), "charlie") << what;
            if (fs::exists(s.d.root() / "A.TXT")) {
                EXPECT_EQ(hostFile(s.d.root() / "A.TXT"), "alpha") << what << "\n"
                                                                   << session.screens;
            }
            if (fs::exists(s.c.root() / "B.TXT")) {
                EXPECT_EQ(hostFile(s.c.root() / "B.TXT"), "bravo") << what;
            }
            std::size_t onD = std::distance(fs::directory_iterator(s.d.root()), {});
            EXPECT_LE(onD, 1u) << what << ": something besides A.TXT on D:";
            // A step that did not happen says why.
            bool copied = fs::exists(s.d.root() / "A.TXT");
            bool deleted = !fs::exists(s.c.root() / "B.TXT");
            if (!copied || !deleted) {
                EXPECT_TRUE(reported.any) << what << "\n" << session.screens;
            }
        }
    }
    // Most calls matter: a failure of one of them shows.
    EXPECT_GT(reportedRuns, calls * 3 / 2);
    // The walk met the calls a listing, a copy and a delete make.
    for (const char* call : {"open", "close", "stat", "readdir", "unlink"})
        EXPECT_TRUE(callsFailed.count(call)) << call;
    // A new copy is named by a link where the host makes files without a name, else renamed.
    EXPECT_TRUE(callsFailed.count("linkat") || callsFailed.count("rename"));
    // COPY moves the bytes by the fastest way the file system offers: a clone, the kernel's
    // copy, or reads and writes.
    EXPECT_TRUE(callsFailed.count("ioctl(FICLONE)") || callsFailed.count("copy_file_range") ||
                callsFailed.count("read"));
}

}  // namespace
}  // namespace quorvex
