// Internal commands, messages, redirection and program files, on a real tree.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "interpreter/interpreter_fixture.h"
#include "machine/dos/new_name.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

using CommandsTest = InterpreterTest;

TEST_F(CommandsTest, ChangeDirectoryAndItsMessages) {
    tree.directory("DOCS/OLD");
    run("CD DOCS");
    EXPECT_EQ(machine().dos().currentDirectory(dos::DriveC), "\\DOCS");
    run("cd");
    EXPECT_EQ(row(1), "C:\\DOCS");
    run("CD..");
    EXPECT_EQ(machine().dos().currentDirectory(dos::DriveC), "\\");
    run("CHDIR DOCS\\OLD");
    run("CD\\");
    EXPECT_EQ(machine().dos().currentDirectory(dos::DriveC), "\\");
    run("CD NOWHERE");
    EXPECT_EQ(row(1), "Invalid directory");
    // A change that fails must leave the current directory where it was.
    EXPECT_EQ(machine().dos().currentDirectory(dos::DriveC), "\\");
    run("CD Q:\\X");
    EXPECT_EQ(row(1), "Invalid drive specification");
}

TEST_F(CommandsTest, DriveChange) {
    run("Z:");
    EXPECT_EQ(machine().dos().currentDrive(), dos::DriveZ);
    EXPECT_EQ(row(1), "");
    run("q:");
    EXPECT_EQ(row(1), "Invalid drive specification");
    // An unknown letter leaves Z current, unlike the drive without a disk below, which is taken.
    EXPECT_EQ(machine().dos().currentDrive(), dos::DriveZ);
    // A drive with no disk becomes current all the same, and nothing waits for an answer.
    run("A:");
    EXPECT_EQ(machine().dos().currentDrive(), dos::DriveA);
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"", "Not ready reading drive A", ""}));
    run("DIR /W");
    EXPECT_EQ(row(2), "Not ready reading drive A") << screen();
    // Back to a drive that is ready, so that the next message can come only from the drive DIR
    // names.
    run("C:");
    run("DIR B:");
    EXPECT_EQ(row(2), "Not ready reading drive B") << screen();
}

TEST_F(CommandsTest, PathShowsSetsAndClears) {
    run("PATH");
    EXPECT_EQ(row(1), "PATH=Z:\\");
    run("PATH c:\\bin;Z:\\");
    run("PATH");
    // The path was typed in small letters and is kept in capitals.
    EXPECT_EQ(row(1), "PATH=C:\\BIN;Z:\\");
    // A semicolon alone empties the path, while PATH with nothing after it only shows it.
    run("PATH ;");
    run("PATH");
    EXPECT_EQ(row(1), "No Path");
}

TEST_F(CommandsTest, EchoSetVerVolCls) {
    struct Case {
        std::string line;
        std::vector<std::string> rows;
    };
    // The cases share one machine and their order matters: SET NAME without an equals sign comes
    // after the variable is set, and the check after the loop shows that the error did not clear
    // it.
    const Case cases[] = {
        {"ECHO hello  world", {"hello  world", ""}},
        {"ECHO.", {"", ""}},
        {"echo", {"ECHO is on", ""}},
        {"SET NAME=value", {"", ""}},
        {"SET NAME", {"Syntax error", ""}},
        {"VOL Z:", {"", " Volume in drive Z is SYSTEM"}},
        {"FROBNICATE /x", {"Bad command or file name", ""}},
        {"DIR /Q", {"Invalid switch - /Q", ""}},
    };
    for (const Case& item : cases) {
        run(item.line);
        EXPECT_EQ(rows(1, 2), item.rows) << item.line << "\n" << screen();
    }
    EXPECT_EQ(machine().environment().get("NAME"), "value");
    run("VER");
    EXPECT_NE(row(2).find("Version"), std::string::npos);
    run("SET");
    EXPECT_TRUE(screenShows("COMSPEC=Z:\\COMMAND.COM"));
    EXPECT_TRUE(screenShows("NAME=value"));
    run("ECHO x");
    // Started without run(), so that the text from the ECHO before it is still there for CLS to
    // clear.
    commandInterpreterMain(machine(), "/c CLS");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(video().cursorRow(), 1);
}

TEST_F(CommandsTest, RedirectionWritesFilesThroughDos) {
    tree.file("B.TXT");
    tree.file("a long name.txt");
    run("ECHO first> OUT.TXT");
    run("ECHO second >>OUT.TXT");
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "first\r\nsecond\r\n");
    EXPECT_EQ(row(1), "");  // nothing on the screen

    // A new content is written aside and takes the name at the end: a new list is not in
    // itself, and a file read into its own name keeps its bytes.
    run("DIR /o:n /b > NAMES.LST");
    EXPECT_EQ(hostBytes(tree.root() / "NAMES.LST"), "a long name.txt\r\nB.TXT\r\nOUT.TXT\r\n");
    run("TYPE OUT.TXT > OUT.TXT");
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "first\r\nsecond\r\n");

    run("ECHO x > NODIR\\OUT.TXT");
    EXPECT_EQ(row(1), "Path not found");
}

// A device's name names the device in every directory: CON is the screen, and no file or
// directory is made by a device's bare name (with an extension, as aux.c, it is a host name).
TEST_F(CommandsTest, DeviceNamesAreNeverMadeAsFilesOrDirectories) {
    tree.file("F.TXT", "f");
    tree.directory("SUB");
    run("ECHO shown > con");
    EXPECT_EQ(row(1), "shown") << screen();
    // Each way a command could make a name is tried: redirection, MD, REN and COPY, in capitals
    // and mixed case, in the root and in a subdirectory.
    const char* lines[] = {"ECHO x > PRN",     "ECHO x > SUB\\AUX.TXT", "MD AUX",
                           "MD SUB\\Lpt1",     "REN F.TXT COM1",        "COPY F.TXT NUL",
                           "COPY F.TXT CLOCK$"};
    for (const char* line : lines) {
        run(line);
        // Both directories are compared after each line, so a stray name is reported with the
        // command that made it.
        EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{"F.TXT", "SUB"})) << line;
        EXPECT_TRUE(namesIn(tree.root() / "SUB").empty()) << line;
    }
    run("COPY F.TXT SUB\\aux.c");
    EXPECT_EQ(namesIn(tree.root() / "SUB"), std::set<std::string>{"aux.c"}) << screen();
    // A name that merely begins with CON is not a device, and COM5 is not among the device names.
    EXPECT_FALSE(dos::isDeviceName("CONSOLE.TXT"));
    EXPECT_FALSE(dos::isDeviceName("COM5"));
}

TEST_F(CommandsTest, BareAndRecursiveListings) {
    tree.file("TOP.TXT", "1234");
    tree.file("Sub Dir/deep file.txt", "12");
    tree.file("Sub Dir/OTHER.DOC");
    tree.directory("EMPTY");
    run("DIR /S /B *.TXT");
    // Bare recursive rows carry the full path with the host's long names, and the root's matches
    // come before those further down.
    EXPECT_EQ(rows(1, 3),
              (std::vector<std::string>{"C:\\TOP.TXT", "C:\\Sub Dir\\deep file.txt", ""}))
        << screen();

    run("DIR /S *.TXT");
    EXPECT_TRUE(screenShows(" Directory of C:\\")) << screen();
    EXPECT_TRUE(screenShows("Total files listed:"));
    // The total adds up both directories: 4 bytes in TOP.TXT and 2 in "deep file.txt". EMPTY has
    // no match and so gets no heading.
    EXPECT_TRUE(screenShows("         2 file(s)              6 bytes"));
    EXPECT_FALSE(screenShows("EMPTY"));

    run("DIR /S *.ZZZ");
    EXPECT_TRUE(screenShows("File not found")) << screen();
    // When nothing matches anywhere, the message takes the place of the totals.
    EXPECT_FALSE(screenShows("Total files listed:"));

    // Names the pattern leaves out are walked by their type: a link to a directory is
    // descended, a link to a file and a FIFO are passed over untouched.
    TempTree outside;
    outside.file("far.txt", "123");
    // The link leads to a second temporary tree, so far.txt can be listed only by going through
    // it.
    std::filesystem::create_directory_symlink(outside.root(), tree.root() / "linked");
    std::filesystem::create_symlink(tree.root() / "TOP.TXT", tree.root() / "top link");
    // Opening a FIFO to read waits for a writer, so a walk that opened entries to find out what
    // they are would hang here.
    ASSERT_EQ(::mkfifo((tree.root() / "pipe").c_str(), 0600), 0);
    run("DIR /S /B *.TXT");
    EXPECT_EQ(rows(1, 4), (std::vector<std::string>{"C:\\TOP.TXT", "C:\\linked\\far.txt",
                                                    "C:\\Sub Dir\\deep file.txt", ""}))
        << screen();

    run("DIR");
    EXPECT_TRUE(screenShows("TOP      TXT             4 ")) << screen();
    EXPECT_TRUE(screenShows("EMPTY           <DIR>      ")) << screen();
    EXPECT_TRUE(screenShows(" dir(s) "));
}

// Host names are UTF-8; the screen shows them in its code page, and names typed in the code
// page find them.
TEST_F(CommandsTest, LongNamesBeyondAsciiInTheCodePage) {
    // The bytes are UTF-8 for an a with umlaut and an e with acute; in the code page they are the
    // single bytes 0x84 and 0x82.
    tree.file("M\xC3\xA4rz/caf\xC3\xA9.txt", "cafe");
    // Three letters of two bytes each: the listing shows one question mark for each letter, not
    // for each byte.
    tree.file("\xD0\x94\xD0\xBE\xD0\xBA.txt");  // letters the code page lacks
    run("DIR /S /B");
    EXPECT_EQ(rows(1, 4), (std::vector<std::string>{"C:\\M\x84rz", "C:\\???.txt",
                                                    "C:\\M\x84rz\\caf\x82.txt", ""}))
        << screen();
    // The other direction: the typed code page bytes must be turned into UTF-8 before the host can
    // find the file.
    run("TYPE M\x84rz\\caf\x82.txt");
    EXPECT_EQ(row(1), "cafe") << screen();
    run("MD \x90t\x82");
    EXPECT_TRUE(std::filesystem::is_directory(tree.root() / "\xC3\x89t\xC3\xA9"));
}

// The directories below are walked in the order /O asks for, by date too.
TEST_F(CommandsTest, RecursiveListingsDescendInTheOrderAsked) {
    tree.file("ALPHA/A.TXT");
    tree.file("BRAVO/B.TXT");
    tree.file("CHARLIE/C.TXT");
    // A higher day is a later date: day 3 is set 7 days back and day 1 is set 9 days back, so
    // BRAVO is the oldest and ALPHA the newest.
    auto dated = [&](const char* name, int day) {
        std::filesystem::last_write_time(
            tree.root() / name,
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * (10 - day)));
    };
    // Dated only after the files are made, because making a file in a directory updates that
    // directory's own time.
    dated("ALPHA", 3);
    dated("BRAVO", 1);
    dated("CHARLIE", 2);
    run("DIR /S /B /O:D *.TXT");
    EXPECT_EQ(rows(1, 4), (std::vector<std::string>{"C:\\BRAVO\\B.TXT", "C:\\CHARLIE\\C.TXT",
                                                    "C:\\ALPHA\\A.TXT", ""}))
        << screen();
    run("DIR /S /B /O:-N *.TXT");
    EXPECT_EQ(rows(1, 4), (std::vector<std::string>{"C:\\CHARLIE\\C.TXT", "C:\\BRAVO\\B.TXT",
                                                    "C:\\ALPHA\\A.TXT", ""}))
        << screen();
}

TEST_F(CommandsTest, PauseWaitsForAKeyAfterEachScreen) {
    // Seventy names are more than one screen but less than two, so one key is enough for the whole
    // listing.
    for (int index = 0; index < 70; ++index) tree.file("F" + std::to_string(index) + ".TXT");
    script.key('x');
    run("DIR /B /P");
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(screenShows("Press any key to continue . . .")) << screen();

    // With no key to give, the listing waits at the prompt instead of running on.
    EXPECT_THROW(run("DIR /B /P"), ScriptExhausted);
}

TEST_F(CommandsTest, CopyDeleteRenameMakeAndRemove) {
    tree.file("A.TXT", "alpha");
    tree.directory("BACK");
    run("COPY A.TXT BACK");
    EXPECT_EQ(hostBytes(tree.root() / "BACK" / "A.TXT"), "alpha");
    EXPECT_EQ(row(1), "        1 file(s) copied") << screen();

    run("COPY A.TXT A.TXT");
    EXPECT_EQ(row(1), "File cannot be copied onto itself");
    EXPECT_EQ(hostBytes(tree.root() / "A.TXT"), "alpha");

    run("COPY NONE.TXT BACK");
    EXPECT_EQ(row(1), "File not found - NONE.TXT");
    run("COPY \"\" A.TXT");  // an empty quoted word names nothing
    EXPECT_EQ(row(1), "File cannot be copied onto itself") << screen();

    run("CD BACK");
    run("COPY C:\\A.TXT B.TXT");
    EXPECT_EQ(hostBytes(tree.root() / "BACK" / "B.TXT"), "alpha");
    run("CD \\");

    run("REN A.TXT Z.TXT");
    EXPECT_TRUE(std::filesystem::exists(tree.root() / "Z.TXT"));
    // A pattern renames each file it matches; one that cannot is named and the rest go on.
    tree.file("BACK/ONE.DAT", "1");
    tree.file("BACK/TWO.DAT", "2");
    tree.file("BACK/TWO.BAK", "kept");
    run("REN BACK\\*.DAT *.BAK");
    EXPECT_EQ(row(1), "Duplicate file name or file not found - BACK\\TWO.DAT") << screen();
    EXPECT_EQ(hostBytes(tree.root() / "BACK" / "ONE.BAK"), "1");
    EXPECT_EQ(hostBytes(tree.root() / "BACK" / "TWO.BAK"), "kept");
    run("REN BACK\\ONE.BAK ?X*.OLD");
    EXPECT_EQ(hostBytes(tree.root() / "BACK" / "OXE.OLD"), "1") << screen();
    run("REN BACK\\*.NONE *.OLD");
    EXPECT_EQ(row(1), "File not found") << screen();
    // A long host name keeps its long base; only what the pattern names changes.
    tree.file("LONG/a long name.txt", "l");
    tree.file("LONG/short.txt", "s");
    run("REN LONG\\*.TXT *.bak");
    EXPECT_EQ(hostBytes(tree.root() / "LONG" / "a long name.bak"), "l") << screen();
    EXPECT_EQ(hostBytes(tree.root() / "LONG" / "SHORT.BAK"), "s");
    run("REN LONG\\ALONGN~1.BAK ??X*.OLD");
    EXPECT_EQ(hostBytes(tree.root() / "LONG" / "a Xong name.OLD"), "l") << screen();
    run("DEL Z.TXT");
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "Z.TXT"));
    run("DEL Z.TXT");
    EXPECT_EQ(row(1), "File not found");

    run("MD NEWDIR");
    EXPECT_TRUE(std::filesystem::is_directory(tree.root() / "NEWDIR"));
    run("RD NEWDIR");
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "NEWDIR"));
    run("RD BACK");
    EXPECT_EQ(row(1), "Invalid path, not directory,");

    // DEL *.* asks first; anything but Y keeps the files.
    script.key('n');
    run("DEL BACK\\*.*");
    EXPECT_TRUE(std::filesystem::exists(tree.root() / "BACK" / "A.TXT"));
    script.key('y');
    run("DEL BACK");
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "BACK" / "A.TXT"));
}

TEST_F(CommandsTest, TypeShowsHostLinesFromColumnOne) {
    tree.file("LF.TXT", "one\ntwo\r\nthree\x1ahidden");
    run("TYPE LF.TXT");
    EXPECT_EQ(rows(1, 4), (std::vector<std::string>{"one", "two", "three", ""})) << screen();
    run("TYPE NONE.TXT");
    EXPECT_EQ(row(1), "File not found");
    // NUL gives nothing, in any directory; NUL.TXT is a file's name.
    for (const char* line : {"TYPE NUL", "TYPE nul:", "TYPE C:\\NUL", "TYPE NUL | SORT"}) {
        run(line);
        EXPECT_EQ(row(1), "") << line << "\n" << screen();
    }
    run("TYPE NUL.TXT");
    EXPECT_EQ(row(1), "File not found");
}

TEST_F(CommandsTest, ProgramFiles) {
    tree.file("TOOL.EXE", "no program");
    run("TOOL");
    EXPECT_EQ(row(1), "Cannot run C:\\TOOL.EXE: not a program for this machine") << screen();
    run("README.TXT");
    EXPECT_EQ(row(1), "Bad command or file name");

    // A stand-in found along PATH runs through the machine: a nested interpreter here.
    run("COMMAND /C ECHO nested");
    EXPECT_EQ(row(1), "nested") << screen();
    run("Z:\\COMMAND.COM /c echo by path");
    EXPECT_EQ(row(1), "by path") << screen();
    run("PATH ;");
    run("COMMAND /C ECHO nested");
    EXPECT_EQ(row(1), "Bad command or file name");
}

}  // namespace
}  // namespace quorvex::testing
