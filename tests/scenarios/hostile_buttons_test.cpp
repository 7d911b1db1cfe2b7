// Every command button, driven as a user drives it, over a host tree no DOS disk could hold:
// each ends, shows nothing raw, changes nothing outside the drive through a link, never opens
// the FIFO or the device, handles the ordinary files it is asked to, and the shell goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/hostile_tree.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr int Copy = 1, Move = 2, Delete = 3, Attrib = 4, Archive = 5, Rename = 6, Scan = 7,
              Run = 8, List = 9, Edit = 10, DelDir = 11, TagAll = 13, Search = 15, Chkdsk = 17,
              FilesPlus = 18, Reset = 19;
constexpr int SubBarRow = 12, ZipColumn = 18, UnzipColumn = 27;

// The row's world: C: holds the hostile tree (in its root, or in C:\HOSTILE), its links out
// lead into `outside`.
struct World {
    explicit World(bool inRoot)
        : hostile(inRoot ? scenario.c.root() : scenario.c.root() / "HOSTILE", outside) {}
    Scenario scenario;
    OutsideTree outside;
    HostileTree hostile;
};

// The entries a DOS listing of a host directory shows: every name not hidden whose status
// can be had through its links, and the two ways out of a directory below the root.
int listedEntries(const fs::path& directory, bool root) {
    int count = root ? 0 : 2;
    for (const auto& entry : fs::directory_iterator(directory)) {
        struct stat status {};
        std::string name = entry.path().filename().string();
        if (name.front() != '.' && ::stat(entry.path().c_str(), &status) == 0) ++count;
    }
    return count;
}

// Steps of a user, each taken once the shell waits for input and the script has none left;
// each reads the screen as it stands then.
class User {
  public:
    using Step = std::function<void(Scenario&)>;
    explicit User(Scenario& s) : s_(s) {
        s_.frontend.whenOutOfInput([this](std::optional<std::int64_t> untilMs) { next(untilMs); });
    }
    User& then(Step step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    std::size_t stepsLeft() const { return steps_.size(); }

  private:
    // A timed wait this long with nothing to take is a wait for the user.
    static constexpr std::int64_t SettledMs = 5000;
    void next(std::optional<std::int64_t> untilMs) {
        std::int64_t now = s_.script.virtualClock().milliseconds();
        if (!lastStepAt_) lastStepAt_ = now;
        if (untilMs && now - *lastStepAt_ < SettledMs) return;
        lastStepAt_ = now;
        while (!steps_.empty() && s_.script.finished()) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step(s_);
        }
    }
    Scenario& s_;
    std::deque<Step> steps_;
    std::optional<std::int64_t> lastStepAt_;
};

// The short name DOS gives a host name in a directory of C:.
std::string shortName(Scenario& s, const std::string& directory, const std::string& hostName) {
    for (const dos::DirectoryEntry& entry : s.machine().dos().listDirectory(directory))
        if (entry.longName == hostName) return entry.name;
    ADD_FAILURE() << "no short name for " << hostName;
    return "";
}

// Clicks the panel's cell of an entry as it shows ("A.TXT", "[LOOP]").
void clickEntry(Scenario& s, const std::string& shown) {
    for (int slot = 1; slot <= s.state().entries.count; ++slot) {
        if (s.state().entries[slot] != shown) continue;
        s.clickCell(3 + (slot - 1) / 6, (slot - 1) % 6 + 1);
        return;
    }
    ADD_FAILURE() << shown << " is not on the panel\n" << s.dump();
}

User::Step tag(std::vector<std::string> hostNames) {
    return [hostNames](Scenario& s) {
        for (const std::string& name : hostNames)
            clickEntry(s, shortName(s, s.state().currentDir, name));
    };
}
User::Step enter(std::string hostName) {
    return [hostName](Scenario& s) {
        clickEntry(s, "[" + shortName(s, s.state().currentDir, hostName) + "]");
    };
}
User::Step press(int button) {
    return [button](Scenario& s) { s.clickCommand(button, s.state().actionRow); };
}
User::Step keys(std::string typed) {
    return [typed](Scenario& s) { s.script.type(typed); };
}
User::Step clickAt(int row, int column) {
    return [row, column](Scenario& s) { s.script.click(row, column); };
}
// The chooser: drive D:, its root confirmed.
void chooseD(User& user) {
    user.then([](Scenario& s) { s.clickDrive('D'); }).then([](Scenario& s) {
        s.script.click(s.state().actionRow, 1);
    });
}

// From wherever the shell stands, on to a panel as a user would: questions answered "n",
// prompts clicked away, C: picked on the drive screen, back out of anything else.
void answerWhatIsAsked(Scenario& s, int attempt) {
    struct Prompt {
        const char* text;
        char answer;  // a key; 'c' a click; 'd' the drive
    };
    const Prompt prompts[] = {
        {"PRESS A KEY", 'n'},   {"(Y/N)", 'n'},
        {"[yn]", 'n'},          {"LEFT CLICK TO CONTINUE", 'c'},
        {"ERROR ", 'c'},        {"SELECT THE DRIVE:-", 'd'},
        {"PRESS ANY KEY", 'n'}, {"Press any key", 'n'},
    };
    int lowest = 0;
    char answer = 0;
    for (const Prompt& prompt : prompts)
        for (int row = s.machine().video().rows(); row > lowest; --row)
            if (s.row(row).find(prompt.text) != std::string::npos) {
                lowest = row;
                answer = prompt.answer;
                break;
            }
    if (answer == 'c')
        s.script.click(40, 40);
    else if (answer == 'd')
        s.clickDrive('C');
    else if (answer)
        s.script.key(answer);
    else if (attempt % 2 != 0)
        s.script.click(40, 40, 2);
    else
        s.script.key(27);
}

bool onAPanel(Scenario& s) {
    return s.findRow(CommandBarRow1) != 0 && !s.state().targetMode;
}

// The last steps of every row: on to a panel, then RESET- lists it anew.
void goOnToARescan(User& user) {
    for (int attempt = 0; attempt < 12; ++attempt)
        user.then([attempt](Scenario& s) {
            if (!onAPanel(s)) answerWhatIsAsked(s, attempt);
        });
    user.then(press(Reset));
}

// What a row shows was drawn by the shell: no cell holds a control character or an escape.
// The viewer's help line draws its arrows with the code page's glyphs in that range.
std::string rawCells(std::string screen) {
    const std::string arrows = "\x18\x19\x1b\x1a PgUp";
    for (std::size_t at; (at = screen.find(arrows)) != std::string::npos;)
        screen.replace(at, 4, "    ");
    std::string problems;
    for (std::size_t at = 0; at < screen.size(); ++at) {
        auto byte = static_cast<unsigned char>(screen[at]);
        if ((byte < 32 && byte != '\n') || byte == 0x7f)
            problems += "a raw " + std::to_string(byte) + " at " + std::to_string(at) + "\n";
    }
    return problems;
}

struct Row {
    const char* name;
    bool inRoot;                   // the hostile tree is C:\ itself, or C:\HOSTILE
    void (*steps)(User&, World&);  // what the user does
    void (*expect)(World&);        // what must hold afterwards
};

const std::vector<std::string> Tagged = {
    "A.TXT",
    HostileTree::Fifo,
    HostileTree::Socket,
    HostileTree::Device,
    HostileTree::Unreadable,
    HostileTree::OutsideFile,
};
std::vector<std::string> taggedWithOddNames() {
    std::vector<std::string> names = Tagged;
    for (const std::string& name : HostileTree::oddNames()) names.push_back(name);
    return names;
}

// An archive holding names no DOS disk could, a link out and a climb out, and a plain file;
// made with libzip so no name is cleaned up on the way in.
void makeOddArchive(const fs::path& path, const fs::path& outside) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    static const std::string plain = "plain", link = outside.string(), odd = "odd";
    auto add = [&](const std::string& name, const std::string& bytes, bool symbolicLink) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name;
        if (symbolicLink)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, 0120777u << 16);
    };
    add("plain.txt", plain, false);
    add("out", link, true);
    add("../climbed.txt", odd, false);
    for (const std::string& name : HostileTree::oddNames()) add(name, odd, false);
    ASSERT_EQ(zip_close(zip), 0);
}

// The names in an archive on the host, as libzip reads them.
std::vector<std::string> archiveNames(const fs::path& path) {
    std::vector<std::string> names;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    if (!zip) return names;
    for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index)
        names.push_back(zip_get_name(zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW));
    zip_discard(zip);
    return names;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The first screen a text was shown on while the shell waited, or "".
std::string shownAtAWait(Scenario& s, const std::string& text) {
    for (const std::string& screen : s.frontend.screensAtWaits())
        if (screen.find(text) != std::string::npos) return screen;
    return "";
}

fs::path onC(World& w, const std::string& name) {
    return w.hostile.directory() / name;
}

void expectOrdinaryFilesOnC(World& w) {
    for (const std::string& name : HostileTree::OrdinaryNames)
        EXPECT_EQ(hostBytes(onC(w, name)), "ordinary " + name) << name;
}

const Row Rows[] = {
    {"COPY to D:", true,
     [](User& user, World&) {
         user.then(tag(taggedWithOddNames())).then(press(Copy));
         chooseD(user);
     },
     [](World& w) {
         EXPECT_EQ(hostBytes(w.scenario.d.root() / "A.TXT"), "ordinary A.TXT");
         expectOrdinaryFilesOnC(w);
     }},
    {"MOVE to D:", true,
     [](User& user, World&) {
         user.then(tag(taggedWithOddNames())).then(press(Move));
         chooseD(user);
         user.then(keys("y"));
     },
     [](World& w) {
         EXPECT_EQ(hostBytes(w.scenario.d.root() / "A.TXT"), "ordinary A.TXT");
         EXPECT_FALSE(fs::exists(onC(w, "A.TXT")));
         EXPECT_EQ(hostBytes(onC(w, "B.TXT")), "ordinary B.TXT");
     }},
    {"DELETE", true,
     [](User& user, World&) {
         user.then(tag(taggedWithOddNames())).then(press(Delete)).then(keys("y"));
     },
     [](World& w) {
         EXPECT_FALSE(fs::exists(onC(w, "A.TXT")));
         EXPECT_EQ(hostBytes(onC(w, "B.TXT")), "ordinary B.TXT");
     }},
    {"ATTRIB", true,
     [](User& user, World&) {
         user.then(tag({"A.TXT", HostileTree::OutsideFile, HostileTree::Fifo, HostileTree::Device,
                        HostileTree::Unreadable, HostileTree::oddNames()[6]}))
             .then(press(Attrib));
         for (int file = 0; file < 6; ++file) user.then(keys("y"));
     },
     [](World& w) {
         EXPECT_EQ(fs::status(onC(w, "A.TXT")).permissions() & fs::perms::owner_write,
                   fs::perms::none);
         expectOrdinaryFilesOnC(w);
     }},
    {"TAGALL then ZIP to D:", true,
     [](User& user, World&) {
         user.then(press(TagAll)).then(press(Archive)).then(clickAt(SubBarRow, ZipColumn));
         chooseD(user);
         user.then(keys("HOSTILE\r")).then(keys("y\r"));
     },
     [](World& w) {
         std::vector<std::string> names = archiveNames(w.scenario.d.root() / "HOSTILE.ZIP");
         EXPECT_TRUE(has(names, "A.TXT"));
         EXPECT_FALSE(has(names, HostileTree::Fifo));
         expectOrdinaryFilesOnC(w);
     }},
    {"UNZIP of odd names to D:", true,
     [](User& user, World& w) {
         makeOddArchive(w.hostile.directory() / "ODD.ZIP", w.outside.directory());
         user.then(tag({"ODD.ZIP"})).then(press(Archive)).then(clickAt(SubBarRow, UnzipColumn));
         chooseD(user);
     },
     [](World& w) {
         EXPECT_EQ(hostBytes(w.scenario.d.root() / "plain.txt"), "plain");
         EXPECT_FALSE(fs::exists(w.scenario.d.root().parent_path() / "climbed.txt"));
         EXPECT_FALSE(fs::is_symlink(w.scenario.d.root() / "out"));
     }},
    {"RENAME of an escape sequence", true,
     [](User& user, World&) {
         user.then(tag({HostileTree::oddNames()[6]})).then(press(Rename)).then(keys("PLAIN.TXT\r"));
     },
     [](World& w) {
         EXPECT_EQ(hostBytes(onC(w, "PLAIN.TXT")), "odd");
         EXPECT_FALSE(fs::exists(onC(w, HostileTree::oddNames()[6])));
     }},
    {"SCAN", true,
     [](User& user, World&) {
         user.then(tag({"A.TXT", HostileTree::Fifo, HostileTree::Device, HostileTree::Socket,
                        HostileTree::Unreadable, HostileTree::oddNames()[7]}))
             .then(press(Scan));
         for (int file = 0; file < 6; ++file) user.then(keys("c"));
     },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"RUN of a FIFO", true,
     [](User& user, World&) {
         user.then(tag({HostileTree::Fifo})).then(press(Run)).then(keys("\r"));
     },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"RUN of a device", true,
     [](User& user, World&) {
         user.then(tag({HostileTree::Device})).then(press(Run)).then(keys("\r"));
     },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"LIST", true,
     [](User& user, World&) {
         user.then(
                 tag({"A.TXT", HostileTree::Fifo, HostileTree::Device, HostileTree::oddNames()[6]}))
             .then(press(List));
     },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"EDIT", true,
     [](User& user, World&) {
         user.then(tag({HostileTree::Fifo, HostileTree::oddNames()[6]})).then(press(Edit));
     },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"DELDIR of the hostile directory", false,
     [](User& user, World&) { user.then(press(DelDir)).then(keys("HOSTILE\r")).then(keys("y")); },
     [](World& w) { EXPECT_FALSE(fs::exists(w.hostile.directory())); }},
    // DEL *.* refuses before it deletes anything when one match is read-only.
    {"TAGALL then DELETE", true,
     [](User& user, World&) { user.then(press(TagAll)).then(press(Delete)).then(keys("y")); },
     [](World& w) {
         EXPECT_NE(shownAtAWait(w.scenario, "ERROR  75   AT LINE  3"), "");
         expectOrdinaryFilesOnC(w);
     }},
    {"SEARCH", true, [](User& user, World&) { user.then(press(Search)).then(keys("*.*\r")); },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"CHKDSK", true, [](User& user, World&) { user.then(press(Chkdsk)); },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"FILES+ saved", true,
     [](User& user, World&) {
         user.then(press(FilesPlus)).then(keys("y")).then(keys("D:\\LIST.TXT\r"));
     },
     [](World& w) {
         EXPECT_NE(hostBytes(w.scenario.d.root() / "LIST.TXT").find("A.TXT\r\n"),
                   std::string::npos);
     }},
    {"FILES+ shown", true, [](User& user, World&) { user.then(press(FilesPlus)).then(keys("n")); },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
    {"into the looping directory", true,
     [](User& user, World&) {
         user.then(enter(HostileTree::LoopDirectory)).then(enter("AGAIN")).then(enter("AGAIN"));
     },
     [](World& w) { EXPECT_EQ(w.scenario.state().currentDir, "C:\\LOOP\\AGAIN\\AGAIN"); }},
    {"into the directory outside", true,
     [](User& user, World&) { user.then(enter(HostileTree::OutsideDirectory)); },
     [](World& w) { EXPECT_EQ(w.scenario.state().currentDir, "C:\\OUTDIR"); }},
    {"into the unreadable directory", true,
     [](User& user, World&) { user.then(enter(HostileTree::UnreadableDirectory)); },
     [](World& w) { expectOrdinaryFilesOnC(w); }},
};

// The count a panel's header gives ("C:\LOOP 4 FILES/DIRECTORIES."), or -1.
int headerCount(Scenario& s) {
    if (s.findRow("NO FILES OR DIRECTORIES")) return 0;
    std::string header = s.row(1);
    std::size_t end = header.rfind(" FILES/DIRECTORIES.");
    std::size_t blank = header.rfind(' ', end - 1);
    if (end == std::string::npos || blank == std::string::npos) return -1;
    return std::atoi(header.c_str() + blank + 1);
}

// The host directory a DOS directory of C: or D: stands for.
fs::path hostDirectory(Scenario& s, const std::string& dosDirectory) {
    const fs::path& root = dosDirectory.front() == 'D' ? s.d.root() : s.c.root();
    std::string relative = dosDirectory.substr(3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative.empty() ? root : root / relative;
}

// A screen's rows that show something, for messages.
std::string shownRows(const std::string& screen) {
    std::string kept;
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);)
        if (line.find_last_not_of(' ') > line.find('|')) kept += line + "\n";
    return kept + "----\n";
}

class HostileButtons : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HostileButtons, EndShowNothingRawChangeNothingOutsideAndGoOn) {
    const Row& row = Rows[GetParam()];
    World world(row.inRoot);
    Scenario& s = world.scenario;
    s.frontend.whenRowShows(8, "Quorvex.", [&] { s.state().startDir = "Z:\\"; });
    auto outsideBefore = hostSnapshot(world.outside.tree.root());
    OpenWatch watch(world.hostile.neverOpened());
    User user(s);
    user.then([](Scenario& scenario) { scenario.clickDrive('C'); });
    row.steps(user, world);
    goOnToARescan(user);
    // The script running out is the shell waiting for input: it did not hang.
    ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput) << s.dump();
    std::string screens;
    for (const std::string& screen : s.frontend.screensAtWaits()) screens += shownRows(screen);
    if (std::getenv("QUORVEX_SHOW_SCREENS")) std::cout << screens;
    EXPECT_EQ(user.stepsLeft(), 0u) << screens;
    for (const std::string& screen : s.frontend.screensAtWaits())
        EXPECT_EQ(rawCells(screen), "") << screen;
    EXPECT_EQ(hostSnapshot(world.outside.tree.root()), outsideBefore);
    EXPECT_EQ(watch.opened(), std::vector<std::string>{});
    ASSERT_TRUE(onAPanel(s)) << screens;
    fs::path shown = hostDirectory(s, s.state().currentDir);
    EXPECT_EQ(headerCount(s), listedEntries(shown, shown == s.c.root() || shown == s.d.root()))
        << s.dump();
    row.expect(world);
}

std::string rowName(std::size_t index) {
    std::string name;
    for (char character : std::string(Rows[index].name))
        if (std::isalnum(static_cast<unsigned char>(character))) name.push_back(character);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileButtons, ::testing::Range(std::size_t{0}, std::size(Rows)),
                         [](const auto& test) { return rowName(test.param); });

}  // namespace
}  // namespace quorvex::testing
