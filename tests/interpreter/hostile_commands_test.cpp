// The interpreter's commands over trees no DOS disk could hold: names with control characters,
// escape sequences and broken UTF-8, names of 255 bytes, ten thousand names alike, deep
// nesting, and entries that must never be opened.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "interpreter/interpreter_fixture.h"
#include "machine/dos/new_name.h"
#include "machine/dos/short_names.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// No cell of the screen holds a control character: nothing a name carried was kept raw.
bool screenIsPrintable(const pc::VideoMemory& video) {
    for (int row = 1; row <= video.rows(); ++row)
        for (int column = 1; column <= video.columns(); ++column)
            if (video.cell(row, column).character < 32 && video.cell(row, column).character != 0)
                return false;
    return true;
}

// The short name DOS gives a host name in the root of C:.
std::string shortNameOf(dos::Dos& dos, const std::string& hostName) {
    for (const dos::DirectoryEntry& entry : dos.listDirectory("C:\\"))
        if (entry.longName == hostName) return entry.name;
    return "";
}

using HostileCommandsTest = InterpreterTest;

TEST_F(HostileCommandsTest, OddNamesAreListedCopiedOrRefusedRenamedAndDeleted) {
    const std::string names[] = {
        "\x1b[31mred\x1b[0m.txt", "\x1b]0;title\x07.txt", "tab\there.txt",
        "\x01\x02\x7f.txt",       "broken\xff\xfe.txt",   std::string(251, 'n') + ".txt",
        "line\nbreak.txt",        "back\rspace\b.txt",
    };
    for (std::size_t at = 0; at < std::size(names); ++at)
        tree.file(names[at], "content " + std::to_string(at));
    tree.directory("BACK");

    // The names' control characters are shown, never acted on.
    for (const char* line : {"DIR", "DIR /W", "DIR /B", "DIR /S /B"}) {
        run(line);
        EXPECT_TRUE(screenIsPrintable(video())) << line << "\n" << screen();
    }
    run("DIR /B");
    EXPECT_TRUE(screenShows("?[31mred?[0m.txt")) << screen();
    EXPECT_TRUE(screenShows("line?break.txt")) << screen();

    std::set<std::string> shortNames;
    for (std::size_t at = 0; at < std::size(names); ++at) {
        const std::string& name = names[at];
        std::string shortName = shortNameOf(machine().dos(), name);
        ASSERT_TRUE(dos::isLegalShortName(shortName)) << shortName;
        shortNames.insert(shortName);
        run("TYPE " + shortName);
        EXPECT_EQ(row(1), "content " + std::to_string(at)) << screen();
        // A copy keeps the long name where DOS can make it, and is refused where not; a name
        // that is not UTF-8 is read as the machine's own text.
        run("COPY " + shortName + " BACK");
        if (row(1).rfind("Invalid filename", 0) == 0) {
            EXPECT_FALSE(fs::exists(tree.root() / "BACK" / name)) << shortName;
        } else {
            EXPECT_EQ(row(1), "        1 file(s) copied") << screen();
            EXPECT_EQ(hostBytes(tree.root() / "BACK" / dos::hostNameOf(name)),
                      "content " + std::to_string(at));
        }
    }
    EXPECT_EQ(shortNames.size(), std::size(names));

    run("REN " + shortNameOf(machine().dos(), names[0]) + " PLAIN.TXT");
    EXPECT_EQ(hostBytes(tree.root() / "PLAIN.TXT"), "content 0") << screen();
    run("DEL " + shortNameOf(machine().dos(), names[1]));
    EXPECT_FALSE(fs::exists(tree.root() / names[1])) << screen();
    for (std::size_t at = 2; at < std::size(names); ++at)
        EXPECT_TRUE(fs::exists(tree.root() / names[at])) << at;
}

TEST_F(HostileCommandsTest, TenThousandNamesAlikeEachKeepTheirOwnShortName) {
    constexpr int Count = 10000;
    for (int number = 0; number < Count; ++number) {
        std::ofstream(tree.root() / ("Quarterly report " + std::to_string(number) + ".txt"))
            << number;
    }
    std::vector<dos::DirectoryEntry> entries = machine().dos().listDirectory("C:\\");
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(Count));
    std::set<std::string> shortNames;
    for (const dos::DirectoryEntry& entry : entries) {
        EXPECT_TRUE(dos::isLegalShortName(entry.name)) << entry.name;
        shortNames.insert(entry.name);
    }
    EXPECT_EQ(shortNames.size(), entries.size());
    // Each short name reaches its own host file.
    tree.directory("OUT");
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{4321}, entries.size() - 1}) {
        const dos::DirectoryEntry& entry = entries[at];
        run("COPY " + entry.name + " OUT");
        EXPECT_EQ(hostBytes(tree.root() / "OUT" / entry.longName),
                  hostBytes(tree.root() / entry.longName))
            << entry.name;
    }
    run("DEL " + entries[77].name);
    EXPECT_FALSE(fs::exists(tree.root() / entries[77].longName));
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root()), fs::directory_iterator()),
              Count);  // one gone, OUT come
}

TEST_F(HostileCommandsTest, TwoHundredLevelsOfNestingListAndEndWithoutHarm) {
    fs::path deep = tree.root();
    for (int level = 0; level < 200; ++level) deep /= "d";
    fs::create_directories(deep);
    std::ofstream(deep / "bottom.txt") << "bottom";

    run("DIR /S /B");
    EXPECT_TRUE(screenIsPrintable(video()));
    EXPECT_TRUE(screenShows("C:\\d\\d\\d")) << screen();
    // CD goes down level by level (as far as DOS lets a current directory grow) and comes back
    // up in one step; wherever it stops, the directory lists.
    for (int level = 0; level < 200; ++level) run("CD D");
    EXPECT_EQ(machine().dos().currentDirectory(dos::DriveC).find("\\D\\D"), 0u);
    run("DIR /B");
    EXPECT_TRUE(row(1) == "d" || row(1) == "bottom.txt") << screen();
    run("CD \\");
    EXPECT_EQ(machine().dos().currentDirectory(dos::DriveC), "\\");
    run("RD D");
    EXPECT_TRUE(fs::exists(tree.root() / "d")) << "a directory that is not empty stays";
}

TEST_F(HostileCommandsTest, FifosSocketsAndDevicesAreNeverOpened) {
    ASSERT_EQ(::mkfifo((tree.root() / "pipe").c_str(), 0644), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (tree.root() / "sock").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("/dev/zero", tree.root() / "zero");
    tree.file("real.txt", "real");
    tree.directory("BACK");

    run("DIR");
    EXPECT_TRUE(screenShows("PIPE")) << screen();
    EXPECT_TRUE(screenShows("SOCK")) << screen();
    // Each is refused, none read (a FIFO with no writer or /dev/zero would never end).
    for (const char* name : {"PIPE", "SOCK", "ZERO"}) {
        run(std::string("COPY ") + name + " BACK");
        EXPECT_FALSE(fs::exists(tree.root() / "BACK" / name)) << name << "\n" << screen();
        run(std::string("TYPE ") + name);
        EXPECT_TRUE(screenIsPrintable(video())) << name;
    }
    // A walk over them all ends too, each refusal said and the ordinary file copied.
    run("COPY *.* BACK");
    EXPECT_TRUE(screenShows("Access denied - C:\\BACK\\pipe not copied")) << screen();
    EXPECT_TRUE(screenShows("        1 file(s) copied")) << screen();
    EXPECT_EQ(hostBytes(tree.root() / "BACK" / "real.txt"), "real") << screen();
    ::close(sock);
}

}  // namespace
}  // namespace quorvex::testing
