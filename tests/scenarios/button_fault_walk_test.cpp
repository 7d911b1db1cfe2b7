// The shell's own buttons driven as a user drives them (MOVE, DELETE, RENAME, NEWDIR, DELDIR,
// ATTRIB), each host call they make failed in turn with each errno that call can give: the
// screen says what went wrong with a failure the errno stands for, no file is lost or left
// half written under its name, and the shell goes on to a panel that lists the disk as it is.
// Interrupted calls and short transfers change nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scenario.h"
#include "support/fault_walk.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// Longer than a short transfer many times over.
const std::string Content = std::string(5000, 'q') + "end";
constexpr int Move = 2, Delete = 3, Attrib = 4, Rename = 6, DelDir = 11, NewDir = 12, Reset = 19;

// A screen dump without its empty rows, for messages.
std::string withoutBlankRows(const std::string& dump) {
    std::string kept;
    std::size_t start = 0;
    while (start < dump.size()) {
        std::size_t end = dump.find('\n', start);
        if (end == std::string::npos) end = dump.size();
        std::string line = dump.substr(start, end - start);
        if (line.find_last_not_of(' ') > line.find('|')) kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

int actionRowFor(int entries) {
    return 4 + (entries + 5) / 6;
}

// What is wrong with a file that may be there: "" when it is absent or holds `bytes`.
std::string wholeOrAbsent(const fs::path& path, const std::string& bytes) {
    if (!fs::exists(path)) return "";
    if (hostFile(path) != bytes) return path.string() + " is not whole\n";
    return "";
}

// What is wrong with a directory holding names besides those expected (a temporary left).
std::string onlyNames(const fs::path& directory, const std::set<std::string>& allowed) {
    std::string problems;
    for (const std::string& name : namesIn(directory))
        if (!allowed.count(name)) problems += directory.string() + " holds " + name + "\n";
    return problems;
}

// The walk starts at the button: the panel before it is walked with the listing.
struct Flow {
    const char* name;
    void (*prepare)(Scenario&);
    void (*reach)(Scenario&);  // the clicks to the panel and the tags
    void (*press)(Scenario&);  // the button, then the answers
    bool (*done)(Scenario&);   // the trees hold the whole result
    // What is wrong whatever failed: a file lost, one not whole, a name left behind.
    std::string (*unsound)(Scenario&);
};

const Flow Flows[] = {
    {"MOVE of two tagged files to another drive",
     [](Scenario& s) {
         s.c.file("DOCS/A.TXT", Content);
         s.c.file("DOCS/B.TXT", "beta");
         s.d.directory("BACK");
     },
     [](Scenario& s) {
         s.clickDrive('C');
         s.clickCell(3, 1);  // [DOCS]
         s.clickCell(3, 1);
         s.clickCell(3, 2);
     },
     [](Scenario& s) {
         s.clickCommand(Move, actionRowFor(4));
         s.clickDrive('D');
         s.clickCell(3, 1);  // [BACK]
         s.script.click(actionRowFor(3), 1);
         s.script.key('y');  // the delete question
     },
     [](Scenario& s) {
         // Into D:\BACK, or D:\ where the chooser lost [BACK] to the failure.
         for (const fs::path& target : {s.d.root() / "BACK", s.d.root()})
             if (hostFile(target / "A.TXT") == Content && hostFile(target / "B.TXT") == "beta")
                 return namesIn(s.c.root() / "DOCS").empty();
         return false;
     },
     [](Scenario& s) {
         std::string problems;
         using Named = std::pair<const char*, std::string>;
         for (const auto& [name, bytes] : {Named{"A.TXT", Content}, Named{"B.TXT", "beta"}}) {
             fs::path source = s.c.root() / "DOCS" / name;
             fs::path copies[] = {s.d.root() / "BACK" / name, s.d.root() / name};
             problems += wholeOrAbsent(source, bytes);
             for (const fs::path& copy : copies) problems += wholeOrAbsent(copy, bytes);
             if (!fs::exists(source) && hostFile(copies[0]) != bytes &&
                 hostFile(copies[1]) != bytes)
                 problems += std::string(name) + " is gone without a whole copy\n";
         }
         return problems + onlyNames(s.c.root() / "DOCS", {"A.TXT", "B.TXT"}) +
                onlyNames(s.d.root() / "BACK", {"A.TXT", "B.TXT"}) +
                onlyNames(s.d.root(), {"BACK", "A.TXT", "B.TXT"});
     }},
    {"DELETE of a tagged file answered y",
     [](Scenario& s) {
         s.c.file("A.TXT", Content);
         s.c.file("B.TXT", "bravo");
     },
     [](Scenario& s) {
         s.clickDrive('C');
         s.clickCell(3, 1);
     },
     [](Scenario& s) {
         s.clickCommand(Delete, actionRowFor(2));
         s.script.key('y');
     },
     [](Scenario& s) { return !fs::exists(s.c.root() / "A.TXT"); },
     [](Scenario& s) {
         std::string problems = wholeOrAbsent(s.c.root() / "A.TXT", Content);
         if (hostFile(s.c.root() / "B.TXT") != "bravo") problems += "B.TXT was not asked for\n";
         return problems + onlyNames(s.c.root(), {"A.TXT", "B.TXT"});
     }},
    {"RENAME of one file",
     [](Scenario& s) {
         s.c.file("NOTE.TXT", Content);
         s.c.file("OTHER.TXT", "other");
     },
     [](Scenario& s) {
         s.clickDrive('C');
         s.clickCell(3, 1);
     },
     [](Scenario& s) {
         s.clickCommand(Rename, actionRowFor(2));
         s.script.type("NEW.TXT").key(13);
     },
     [](Scenario& s) {
         return !fs::exists(s.c.root() / "NOTE.TXT") && hostFile(s.c.root() / "NEW.TXT") == Content;
     },
     [](Scenario& s) {
         std::string problems;
         bool old = hostFile(s.c.root() / "NOTE.TXT") == Content;
         bool renamed = hostFile(s.c.root() / "NEW.TXT") == Content;
         if (old == renamed) problems += "the file is not under exactly one of its names\n";
         if (hostFile(s.c.root() / "OTHER.TXT") != "other") problems += "OTHER.TXT changed\n";
         return problems + onlyNames(s.c.root(), {"NOTE.TXT", "NEW.TXT", "OTHER.TXT"});
     }},
    {"NEWDIR", [](Scenario& s) { s.c.file("NOTE.TXT", Content); },
     [](Scenario& s) { s.clickDrive('C'); },
     [](Scenario& s) {
         s.clickCommand(NewDir, actionRowFor(1));
         s.script.type("FRESH").key(13);
     },
     [](Scenario& s) { return fs::is_directory(s.c.root() / "FRESH"); },
     [](Scenario& s) {
         std::string problems = onlyNames(s.c.root(), {"NOTE.TXT", "FRESH"});
         if (hostFile(s.c.root() / "NOTE.TXT") != Content) problems += "NOTE.TXT changed\n";
         if (fs::exists(s.c.root() / "FRESH") && !namesIn(s.c.root() / "FRESH").empty())
             problems += "FRESH is not empty\n";
         return problems;
     }},
    {"DELDIR of a small tree",
     [](Scenario& s) {
         s.c.file("OLD/A.TXT", Content);
         s.c.file("OLD/SUB/B.TXT", "b");
         s.c.directory("KEEP");
         s.c.file("NOTE.TXT", "note");
     },
     [](Scenario& s) { s.clickDrive('C'); },
     [](Scenario& s) {
         s.clickCommand(DelDir, actionRowFor(3));
         s.script.type("OLD").key(13).type("y");
     },
     [](Scenario& s) { return !fs::exists(s.c.root() / "OLD"); },
     [](Scenario& s) {
         fs::path old = s.c.root() / "OLD";
         std::string problems =
             onlyNames(s.c.root(), {"OLD", "KEEP", "NOTE.TXT"}) + onlyNames(old, {"A.TXT", "SUB"}) +
             onlyNames(old / "SUB", {"B.TXT"}) + wholeOrAbsent(old / "A.TXT", Content) +
             wholeOrAbsent(old / "SUB" / "B.TXT", "b");
         if (!fs::is_directory(s.c.root() / "KEEP")) problems += "KEEP is gone\n";
         if (hostFile(s.c.root() / "NOTE.TXT") != "note") problems += "NOTE.TXT changed\n";
         return problems;
     }},
    {"ATTRIB set to read only", [](Scenario& s) { s.c.file("A.TXT", Content); },
     [](Scenario& s) {
         s.clickDrive('C');
         s.clickCell(3, 1);
     },
     [](Scenario& s) {
         s.clickCommand(Attrib, actionRowFor(1));
         s.script.key('y');
     },
     [](Scenario& s) {
         return (fs::status(s.c.root() / "A.TXT").permissions() & fs::perms::owner_write) ==
                fs::perms::none;
     },
     [](Scenario& s) {
         std::string problems = onlyNames(s.c.root(), {"A.TXT"});
         if (hostFile(s.c.root() / "A.TXT") != Content) problems += "A.TXT changed\n";
         return problems;
     }},
};

// The host directory a panel's header names ("D:\BACK 4 FILES/DIRECTORIES."), and the count.
struct PanelHeader {
    fs::path directory;
    int count = -1;
};

std::optional<PanelHeader> panelHeader(Scenario& s) {
    const std::string ending = " FILES/DIRECTORIES.";
    std::string header = s.row(1);
    std::size_t start = header.find_first_not_of(' ');
    if (start == std::string::npos || !header.ends_with(ending)) return std::nullopt;
    header = header.substr(start, header.size() - start - ending.size());
    std::size_t blank = header.rfind(' ');
    if (blank == std::string::npos || header.size() < 3 || header[1] != ':') return std::nullopt;
    PanelHeader panel;
    panel.count = std::atoi(header.c_str() + blank + 1);
    fs::path root = header[0] == 'C' ? s.c.root() : s.d.root();
    std::string relative = header.substr(3, blank - 3);
    for (char& character : relative)
        if (character == '\\') character = '/';
    panel.directory = relative.empty() ? root : root / relative;
    return panel;
}

// The entries a panel of a host directory lists: every name not hidden, and the two ways
// back out of a directory below the root.
int panelEntries(Scenario& s, const fs::path& directory) {
    int count = directory == s.c.root() || directory == s.d.root() ? 0 : 2;
    for (const std::string& name : namesIn(directory)) count += name.front() != '.';
    return count;
}

// Once the flow's input is used up, the host is healed and the user goes on from wherever
// the shell stands to a panel: answering questions "n", clicking prompts and the trap's
// line away, picking C: on the drive screen, going back from anything else.
class GoingOn {
  public:
    explicit GoingOn(Scenario& s) : s_(s) {
        s_.frontend.whenOutOfInput([this](std::optional<std::int64_t> untilMs) { step(untilMs); });
    }

    // The screens kept from here on are the flow's.
    void buttonPressed() { firstScreen_ = s_.frontend.screensAtWaits().size(); }
    bool reachedPanel() const { return reached_; }
    std::size_t flowCalls() const { return flowCalls_; }
    // The screens the flow itself left at its waits, before going on.
    const std::string& flowScreens() const { return flowScreens_; }

  private:
    enum class Wait { Key, Click, DriveScreen };

    // A timed wait this long with nothing to take is a wait for the user.
    static constexpr std::int64_t SettledMs = 5000;

    void step(std::optional<std::int64_t> untilMs) {
        std::int64_t now = s_.script.virtualClock().milliseconds();
        if (!lastStepAt_) lastStepAt_ = now;
        if (untilMs && now - *lastStepAt_ < SettledMs) return;
        lastStepAt_ = now;
        if (!flowEnded_) {
            // The flow has settled: what it did is done, and its faults are over.
            flowEnded_ = true;
            flowCalls_ = s_.host.calls.size();
            const std::vector<std::string>& screens = s_.frontend.screensAtWaits();
            for (std::size_t index = firstScreen_; index < screens.size(); ++index)
                flowScreens_ += withoutBlankRows(screens[index]) + "----\n";
            flowScreens_ += withoutBlankRows(s_.dump());
            s_.host.heal();
        }
        if (reached_ || ++steps_ > 12) return;
        if (s_.findRow(CommandBarRow1) != 0 && panelHeader(s_)) {
            if (rescanned_) {
                reached_ = true;
                throw ScriptExhausted("at the panel");  // nothing more to wait for
            }
            // The panel may show what the failure left: the next action lists anew.
            rescanned_ = true;
            s_.clickCommand(Reset, s_.state().actionRow);
            return;
        }
        // The last prompt on the screen is the one waited at.
        struct Prompt {
            const char* text;
            Wait wait;
        };
        const Prompt prompts[] = {
            {"PRESS A KEY", Wait::Key},   {"(Y/N)", Wait::Key},
            {"[yn]", Wait::Key},          {"LEFT CLICK TO CONTINUE", Wait::Click},
            {"ERROR ", Wait::Click},      {"SELECT THE DRIVE:-", Wait::DriveScreen},
            {"PRESS ANY KEY", Wait::Key}, {"Press any key", Wait::Key},
        };
        std::vector<std::string> rows;
        for (int row = 1; row <= s_.machine().video().rows(); ++row) rows.push_back(s_.row(row));
        std::size_t lowest = 0;
        std::optional<Wait> wait;
        for (const Prompt& prompt : prompts)
            for (std::size_t row = rows.size(); row > lowest; --row)
                if (rows[row - 1].find(prompt.text) != std::string::npos) {
                    lowest = row;
                    wait = prompt.wait;
                    break;
                }
        if (wait == Wait::Key)
            s_.script.key('n');
        else if (wait == Wait::Click)
            s_.script.click(40, 40);
        else if (wait == Wait::DriveScreen)
            s_.clickDrive('C');
        else if (steps_ % 2 != 0)
            s_.script.click(40, 40, 2);  // back, from a chooser
        else
            s_.script.key(13);  // a line input
    }

    Scenario& s_;
    bool flowEnded_ = false;
    std::optional<std::int64_t> lastStepAt_;  // virtual time
    int steps_ = 0;
    bool rescanned_ = false;  // RESET- was pressed on a panel
    bool reached_ = false;
    std::size_t flowCalls_ = 0;
    std::size_t firstScreen_ = 0;
    std::string flowScreens_;
};

// When the faults are armed: from the start, or once the button is pressed (the calls are
// counted from there).
enum class ArmAt { Start, Button };

// One run of a flow over fresh trees, on host calls armed as `arm` says.
struct FlowRun {
    Scenario scenario;
    GoingOn goingOn{scenario};
    Scenario::Outcome outcome;

    FlowRun(const Flow& flow, ArmAt at, const std::function<void(FaultHostCalls&)>& arm) {
        flow.prepare(scenario);
        if (at == ArmAt::Start) arm(scenario.host);
        flow.reach(scenario);
        std::size_t pressedAt = scenario.script.pending();
        flow.press(scenario);
        scenario.frontend.whenTaken(pressedAt, [this, arm] {
            goingOn.buttonPressed();
            arm(scenario.host);
        });
        outcome = scenario.run();
    }

    // What is wrong with where the shell went on to: nothing, or why not.
    std::string wentOnProblem() {
        if (outcome != Scenario::Outcome::WaitingForInput) return "the shell ended\n";
        if (!goingOn.reachedPanel()) return "no panel reached\n" + scenario.dump();
        std::optional<PanelHeader> header = panelHeader(scenario);
        if (!header) return "the panel went away\n" + scenario.dump();
        int entries = panelEntries(scenario, header->directory);
        if (header->count != entries)
            return "the panel lists " + std::to_string(header->count) + " entries of " +
                   header->directory.string() + ", which holds " + std::to_string(entries) + "\n" +
                   scenario.dump();
        return "";
    }
};

// A flow's name as a test's: its letters and digits.
std::string testName(std::size_t flow) {
    std::string name;
    for (char character : std::string(Flows[flow].name))
        if (std::isalnum(static_cast<unsigned char>(character))) name.push_back(character);
    return name;
}

// Each flow's walk is shared out among this many tests, to run side by side.
constexpr int Shards = 4;

class ButtonFaultWalk : public ::testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST_P(ButtonFaultWalk, EveryHostCallFailedWithEachErrno) {
    const auto [flowIndex, shard] = GetParam();
    const Flow& flow = Flows[flowIndex];
    std::vector<dos::HostCall> made;
    {
        FlowRun clean(flow, ArmAt::Button, [](FaultHostCalls& host) { host.failCall(-1, 0); });
        ASSERT_TRUE(flow.done(clean.scenario)) << clean.goingOn.flowScreens();
        ASSERT_EQ(flow.unsound(clean.scenario), "");
        ASSERT_FALSE(reportedOn(clean.goingOn.flowScreens()).any) << clean.goingOn.flowScreens();
        ASSERT_EQ(clean.wentOnProblem(), "");
        made.assign(clean.scenario.host.calls.begin(),
                    clean.scenario.host.calls.begin() +
                        static_cast<std::ptrdiff_t>(clean.goingOn.flowCalls()));
    }
    std::vector<InjectedFault> faults = faultsOver(made);
    for (std::size_t index = static_cast<std::size_t>(shard); index < faults.size();
         index += Shards) {
        const InjectedFault& fault = faults[index];
        SCOPED_TRACE(fault.text());
        FlowRun run(flow, ArmAt::Button, [&](FaultHostCalls& host) {
            host.failCall(static_cast<int>(fault.index), fault.error);
        });
        const std::string& screens = run.goingOn.flowScreens();
        Reported reported = reportedOn(screens);
        std::string problems = flow.unsound(run.scenario);
        // A status that says a name is gone is taken at its word: what follows from that
        // needs no explaining.
        bool saidGone = fault.call == dos::HostCall::Status && fault.error == ENOENT;
        if (!saidGone) {
            if (!flow.done(run.scenario) && !reported.any)
                problems += "not done, and nothing said\n";
            if (!reported.fits(fault.error)) problems += "the report does not fit the errno\n";
        }
        problems += run.wentOnProblem();
        EXPECT_EQ(problems, "") << screens;
    }
    if (shard == 0) std::cout << flow.name << ": " << walkSummary(made) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonFaultWalk,
                         ::testing::Combine(::testing::Range(std::size_t{0}, std::size(Flows)),
                                            ::testing::Range(0, Shards)),
                         [](const auto& test) {
                             return testName(std::get<0>(test.param)) + "_" +
                                    std::to_string(std::get<1>(test.param) + 1) + "of" +
                                    std::to_string(Shards);
                         });

class ButtonRetries : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ButtonRetries, InterruptedCallsAndShortTransfersAreRetriedNotFailures) {
    const Flow& flow = Flows[GetParam()];
    for (bool shortTransfers : {false, true}) {
        SCOPED_TRACE(shortTransfers ? "short transfers" : "EINTR");
        FlowRun run(flow, ArmAt::Start, [&](FaultHostCalls& host) {
            if (shortTransfers)
                host.shortTransfers(7);
            else
                host.interruptEach(true);
        });
        EXPECT_TRUE(flow.done(run.scenario)) << run.goingOn.flowScreens();
        EXPECT_FALSE(reportedOn(run.goingOn.flowScreens()).any) << run.goingOn.flowScreens();
        EXPECT_EQ(run.wentOnProblem(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonRetries, ::testing::Range(std::size_t{0}, std::size(Flows)),
                         [](const auto& test) { return testName(test.param); });

}  // namespace
}  // namespace quorvex::testing
