// Every write that makes or replaces a file, its process ended at each of its host calls in
// turn (from the host-call seam, as a kill would end it): the file holds its old bytes or its
// new ones in full, and no temporary outlives the process under any name. A temporary named
// for the instant of the rename is removed by the next write into its directory. Both with
// files that have no name and on a host without them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr int Killed = 99;  // the exit code of a process ended from the seam
constexpr char Escape = 27, F2 = 60;

// Host calls that end the process at the call numbered `killAt` once armed, counting them.
class KillingHostCalls final : public dos::HostCalls {
  public:
    KillingHostCalls(long killAt, bool unnamedFiles) : killAt_(killAt), unnamed_(unnamedFiles) {}
    void arm() { armed_ = true; }
    long calls() const { return calls_; }

  protected:
    dos::HostFault fault(dos::HostCall call) override {
        if (armed_ && calls_++ == killAt_) ::_exit(Killed);
        if (!unnamed_ && call == dos::HostCall::OpenUnnamed) return {EOPNOTSUPP};
        return {};
    }

  private:
    long killAt_;
    bool unnamed_;
    bool armed_ = false;
    long calls_ = 0;
};

std::string filled(char character, std::size_t size) {
    return std::string(size, character);
}

const fs::file_time_type Then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

void fileAt(TempTree& tree, std::string_view relative, std::string_view bytes) {
    fs::last_write_time(tree.file(relative, bytes), Then);
}

// An archive made once by PKZIP itself: `name` holding `bytes`.
std::string archiveOf(const char* name, const std::string& bytes) {
    TempTree tree;
    fileAt(tree, name, bytes);
    ScriptFrontend script;
    Machine machine(script, dos::defaultDriveConfig(tree.root()), standInPrograms());
    machine.dos().setCurrentDrive(dos::DriveC);
    commandInterpreterMain(machine, std::string("/C PKZIP ARC.ZIP ") + name);
    return hostBytes(tree.root() / "ARC.ZIP");
}

const std::string OldBytes = filled('o', 70000), NewBytes = filled('n', 50000);

struct Writer {
    const char* name;
    std::function<void(TempTree&)> prepare;  // the tree before the write
    const char* line;                        // the command line that writes
    const char* file;                        // the file it writes, in DST
    bool edits = false;                      // EDIT's save: the text typed, F2, Esc
};

const Writer Writers[] = {
    {"COPY over a file",
     [](TempTree& tree) {
         fileAt(tree, "SRC/A.TXT", NewBytes);
         fileAt(tree, "DST/A.TXT", OldBytes);
     },
     "COPY /Y SRC\\A.TXT DST", "A.TXT"},
    {"COPY to a new name",
     [](TempTree& tree) {
         fileAt(tree, "SRC/A.TXT", NewBytes);
         tree.directory("DST");
     },
     "COPY SRC\\A.TXT DST\\B.TXT", "B.TXT"},
    {"PKZIP updating an archive",
     [](TempTree& tree) {
         static const std::string old = archiveOf("A.TXT", OldBytes);
         fileAt(tree, "DST/ARC.ZIP", old);
         fileAt(tree, "B.TXT", NewBytes);
     },
     "PKZIP DST\\ARC.ZIP B.TXT", "ARC.ZIP"},
    {"PKUNZIP over a file",
     [](TempTree& tree) {
         static const std::string archive = archiveOf("A.TXT", NewBytes);
         fileAt(tree, "ARC.ZIP", archive);
         fileAt(tree, "DST/A.TXT", OldBytes);
     },
     "PKUNZIP -o ARC.ZIP DST", "A.TXT"},
    {"EDIT's save", [](TempTree& tree) { fileAt(tree, "DST/A.TXT", "old text\r\n"); },
     "EDIT DST\\A.TXT", "A.TXT", true},
};

// The tree before the write, its directories' times long past, so what is read of them is
// the same at every run.
void prepare(const Writer& writer, TempTree& tree) {
    writer.prepare(tree);
    for (const auto& entry : fs::recursive_directory_iterator(tree.root()))
        if (entry.is_directory()) fs::last_write_time(entry.path(), Then);
    fs::last_write_time(tree.root(), Then);
}

// Runs the writer in a child process ended at host call `killAt` (-1: never); the calls it
// made once armed, when it was not ended.
struct ChildRun {
    int status = 0;
    long calls = -1;
};

ChildRun runChild(const Writer& writer, const fs::path& root, long killAt, bool unnamedFiles) {
    int report[2];
    if (::pipe(report) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        KillingHostCalls host(killAt, unnamedFiles);
        ScriptFrontend script;
        RecordingFrontend recorder(script);
        Machine machine(recorder, dos::defaultDriveConfig(root), standInPrograms(), host);
        recorder.watch(machine.video());
        machine.dos().setCurrentDrive(dos::DriveC);
        if (writer.edits) {
            script.key('X').key(pc::extendedKey(F2)).key(Escape);
            recorder.before(1, [&] { host.arm(); });
        } else {
            host.arm();
        }
        commandInterpreterMain(machine, std::string("/C ") + writer.line);
        long calls = host.calls();
        ssize_t written = ::write(report[1], &calls, sizeof calls);
        ::_exit(written == sizeof calls ? 0 : 1);
    }
    ::close(report[1]);
    ChildRun run;
    if (::read(report[0], &run.calls, sizeof run.calls) != sizeof run.calls) run.calls = -1;
    ::close(report[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

// What one kill left wrong; empty when nothing.
std::string problemsAfter(const Writer& writer, TempTree& tree,
                          const std::optional<std::string>& before, const std::string& after) {
    std::string problems;
    fs::path directory = tree.root() / "DST", file = directory / writer.file;
    std::optional<std::string> bytes;
    if (fs::exists(file)) bytes = hostBytes(file);
    if (bytes != before && bytes != after) problems += "the file is neither old nor new; ";
    std::set<std::string> expected = namesIn(directory);
    for (const std::string& name : namesIn(directory))
        if (name.starts_with(".~qv")) expected.erase(name);
    if (namesIn(directory).size() - expected.size() > 1) problems += "more than one temporary; ";
    for (const std::string& name : expected)
        if (name != writer.file && name != "ARC.ZIP") problems += "left behind: " + name + "; ";
    // The next write into the directory takes a temporary of an ended process away.
    ScriptFrontend script;
    Machine machine(script, dos::defaultDriveConfig(tree.root()), standInPrograms());
    machine.dos().replaceFile("C:\\DST\\NEXT.TXT", "next");
    expected.insert("NEXT.TXT");
    if (namesIn(directory) != expected) problems += "a temporary outlives the next write; ";
    return problems;
}

class ReplacingWriteKill : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ReplacingWriteKill, EndedAtEachHostCallLeavesOldOrNewBytesAndNoTemporary) {
    const Writer& writer = Writers[std::get<0>(GetParam())];
    bool unnamedFiles = std::get<1>(GetParam());
    // A clean run: the calls to end at, and the new bytes.
    std::optional<std::string> before;
    std::string after;
    long calls = 0;
    {
        TempTree tree;
        prepare(writer, tree);
        fs::path file = tree.root() / "DST" / writer.file;
        if (fs::exists(file)) before = hostBytes(file);
        ChildRun clean = runChild(writer, tree.root(), -1, unnamedFiles);
        ASSERT_TRUE(WIFEXITED(clean.status) && WEXITSTATUS(clean.status) == 0);
        ASSERT_GT(clean.calls, 3);
        calls = clean.calls;
        after = hostBytes(file);
        ASSERT_NE(std::optional<std::string>(after), before);
        ASSERT_EQ(namesIn(tree.root() / "DST").count(writer.file), 1u);
    }
    int killed = 0;
    for (long killAt = 0; killAt < calls; ++killAt) {
        SCOPED_TRACE("ended at host call " + std::to_string(killAt) + " of " +
                     std::to_string(calls));
        TempTree tree;
        prepare(writer, tree);
        ChildRun run = runChild(writer, tree.root(), killAt, unnamedFiles);
        ASSERT_TRUE(WIFEXITED(run.status));
        killed += WEXITSTATUS(run.status) == Killed;
        EXPECT_EQ(problemsAfter(writer, tree, before, after), "");
    }
    EXPECT_EQ(killed, calls);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
    std::string name;
    for (const char* at = Writers[std::get<0>(info.param)].name; *at; ++at)
        if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
    return name + (std::get<1>(info.param) ? "" : "WithoutUnnamedFiles");
}

INSTANTIATE_TEST_SUITE_P(Writers, ReplacingWriteKill,
                         ::testing::Combine(::testing::Range(0,
                                                             static_cast<int>(std::size(Writers))),
                                            ::testing::Bool()),
                         caseName);

}  // namespace
}  // namespace quorvex::testing
