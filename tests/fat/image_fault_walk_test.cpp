// Every host call of a COPY onto an image (one file replaced, one new) and a DEL on it fails in
// turn, with each errno it can give: after each, dosfstools finds the image sound or finds only
// lost clusters, the file COPY replaces holds its old bytes or its new ones, and nothing else
// is lost or half there.
#include <gtest/gtest.h>

#include <sstream>

#include "fat/image_fixture.h"
#include "support/fault_walk.h"

namespace quorvex::testing {
namespace {

class ImageFaultWalkTest : public ImageFixture {
  protected:
    void SetUp() override {
        blankImage("-f 1440");
        putFile("/OLD.TXT", oldBytes);
        putFile("/GONE.TXT", "to be deleted");
        putDirectory("/SUB");
        putFile("/SUB/X.TXT", "stays");
        pristine = hostBytes(image);
        tree.file("c/NEW.TXT", newBytes);
        tree.file("c/MORE.TXT", moreBytes);
    }

    // The session from the pristine image, its host calls counted from its first command.
    void session(std::optional<InjectedFault> fault) {
        std::ofstream(image, std::ios::binary | std::ios::trunc) << pristine;
        startMachine();
        if (fault) {
            host.failCall(static_cast<int>(fault->index), fault->error);
        } else {
            host.failCall(-1, 0);
        }
        run("COPY /Y C:\\NEW.TXT A:\\OLD.TXT");
        run("COPY C:\\MORE.TXT A:\\SUB");
        run("DEL A:\\GONE.TXT");
        machine.reset();
        host.heal();
    }

    // What is wrong with the image now, if anything.
    std::string problems() {
        std::string found;
        HostRun checked = hostRun(tree.root(), "fsck.fat -n " + shellWord(image.string()));
        std::istringstream lines(checked.output);
        for (std::string line; std::getline(lines, line);) {
            bool fine =
                line.empty() || line.rfind("fsck.fat ", 0) == 0 ||
                line.find(": ") != std::string::npos ||  // the summary
                line.rfind("Reclaimed ", 0) == 0 ||      // lost clusters, the one damage allowed
                line == "Leaving filesystem unchanged.";
            if (!fine) found += "fsck.fat: " + line + "\n";
        }
        std::set<std::string> names = mtoolsTree();
        std::set<std::string> allowed = {"::/OLD.TXT", "::/GONE.TXT", "::/SUB/", "::/SUB/X.TXT",
                                         "::/SUB/MORE.TXT"};
        for (const std::string& name : names)
            if (!allowed.count(name)) found += "left on the image: " + name + "\n";
        for (const char* kept : {"::/OLD.TXT", "::/SUB/", "::/SUB/X.TXT"})
            if (!names.count(kept)) found += std::string("lost: ") + kept + "\n";
        std::string old = mtoolsBytes("/OLD.TXT");
        if (old != oldBytes && old != newBytes) found += "OLD.TXT holds neither old nor new\n";
        if (mtoolsBytes("/SUB/X.TXT") != "stays") found += "SUB\\X.TXT changed\n";
        if (names.count("::/SUB/MORE.TXT") && mtoolsBytes("/SUB/MORE.TXT") != moreBytes)
            found += "SUB\\MORE.TXT half written\n";
        if (names.count("::/GONE.TXT") && mtoolsBytes("/GONE.TXT") != "to be deleted")
            found += "GONE.TXT changed\n";
        return found;
    }

    const std::string oldBytes = patterned(5000, 21), newBytes = patterned(9000, 22),
                      moreBytes = patterned(3000, 23);
    std::string pristine;
};

TEST_F(ImageFaultWalkTest, EachHostCallOfACopyOntoAnImageAndADeleteFailsWithoutDamage) {
    session(std::nullopt);
    std::vector<dos::HostCall> made = host.calls;
    ASSERT_EQ(problems(), "");
    ASSERT_EQ(mtoolsBytes("/OLD.TXT"), newBytes);
    ASSERT_EQ(mtoolsBytes("/SUB/MORE.TXT"), moreBytes);
    ASSERT_FALSE(mtoolsTree().count("::/GONE.TXT"));
    std::set<dos::HostCall> kinds(made.begin(), made.end());
    for (dos::HostCall call :
         {dos::HostCall::Read, dos::HostCall::Write, dos::HostCall::Status, dos::HostCall::Sync})
        EXPECT_TRUE(kinds.count(call)) << dos::hostCallName(call);
    std::cout << walkSummary(made) << "\n";

    for (const InjectedFault& fault : faultsOver(made)) {
        session(fault);
        EXPECT_EQ(problems(), "") << fault.text();
    }

    // Reads and writes that move a few bytes at a time change nothing.
    std::ofstream(image, std::ios::binary | std::ios::trunc) << pristine;
    startMachine();
    host.shortTransfers(7);
    run("COPY /Y C:\\NEW.TXT A:\\OLD.TXT");
    host.heal();
    EXPECT_EQ(problems(), "");
    EXPECT_EQ(mtoolsBytes("/OLD.TXT"), newBytes);
}

}  // namespace
}  // namespace quorvex::testing
