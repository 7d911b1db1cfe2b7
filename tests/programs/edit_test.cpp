// EDIT driven by keys: edits saved byte for byte with the file's own line ends, leaving with
// and without saving, new, read-only and refused files, and a save that fails.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace quorvex::testing {
namespace {

namespace scan = pc::scan;
// Character codes, sent with key().
constexpr char Escape = 27, Enter = 13, CtrlS = 19, ControlC = 3;
// Codes of keys that have no character, sent with extended(). They are a separate set: 60 sent
// with key() would be the character '<'.
constexpr char F2 = 60, AltX = 45, CtrlEnd = 117;

using EditTest = ProgramTest;

mode_t permissionsOf(const std::filesystem::path& path) {
    // Zeroed, so if stat fails the mode is 0 and a comparison with the expected mode fails too.
    struct stat status {};
    ::stat(path.c_str(), &status);
    // The mask drops the file type and keeps the permissions with the set-id and sticky bits.
    return status.st_mode & 07777;
}

TEST_F(EditTest, EditsAreSavedWithTheFilesOwnLineEnds) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;  // "!" typed at the end of line 2, then Enter and "3"
    } cases[] = {
        {"CRLF.TXT", "one\r\ntwo\r\n", "one\r\ntwo!\r\n3\r\n"},
        {"CRLFNO.TXT", "one\r\ntwo", "one\r\ntwo!\r\n3"},
        {"LF.TXT", "one\ntwo\n", "one\ntwo!\n3\n"},
        {"LFNO.TXT", "one\ntwo", "one\ntwo!\n3"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto path = tree.file(testCase.name, testCase.before);
        ::chmod(path.c_str(), 0640);
        extended(scan::Down).extended(scan::End).key('!').key(Enter).key('3');
        // Once F2 has saved, Esc leaves at once; no answer to a question is queued.
        extended(F2).key(Escape);
        run(std::string("EDIT ") + testCase.name);
        EXPECT_EQ(hostFile(testCase.name), testCase.after);
        // A save renames a new file over the old one, so the mode lasts only if it is carried over
        // to the new file.
        EXPECT_EQ(permissionsOf(path), 0640u);
        // Opened again and saved unchanged, it stays byte for byte the same.
        key(CtrlS).key(Escape);
        run(std::string("EDIT ") + testCase.name);
        EXPECT_EQ(hostFile(testCase.name), testCase.after);
    }
}

TEST_F(EditTest, TheTitleShowsThePlaceAndTheChangedMark) {
    tree.file("NOTE.TXT", "ab\tc\nsecond\n");
    // The numbers count events from 0. rowAt(n, row) gives the row as it stood when event n was
    // about to be taken, so rowAt(4, 2) already shows the X of event 3 but not yet the effect of
    // Insert.
    extended(scan::Right).extended(scan::Right).extended(scan::Right).key('X');  // 0-3
    extended(scan::Insert).key('Y').extended(CtrlEnd);                           // 4-6
    key(Escape).key('n');                                                        // 7-8
    run("EDIT NOTE.TXT");
    EXPECT_TRUE(rowAt(0, 1).starts_with(" EDIT  C:\\NOTE.TXT ")) << rowAt(0, 1);
    EXPECT_TRUE(rowAt(0, 1).ends_with("Line 1/3  Col 1  Ins")) << rowAt(0, 1);
    // "ab" fills columns 1 and 2, and the tab reaches to the next stop, column 9.
    EXPECT_TRUE(rowAt(3, 1).ends_with("Line 1/3  Col 9  Ins")) << rowAt(3, 1);  // after the tab
    EXPECT_TRUE(rowAt(4, 1).starts_with(" EDIT  C:\\NOTE.TXT * ")) << rowAt(4, 1);
    EXPECT_EQ(rowAt(4, 2), "ab      Xc");
    EXPECT_EQ(rowAt(6, 2), "ab      XY");  // overwritten
    // X stands in column 9 and Y in column 10, where it replaced the c.
    EXPECT_TRUE(rowAt(6, 1).ends_with("Col 11  Ovr")) << rowAt(6, 1);
    // The file ends in a line end, so the text has an empty third line, and Ctrl+End goes there.
    EXPECT_TRUE(rowAt(7, 1).ends_with("Line 3/3  Col 1  Ovr")) << rowAt(7, 1);
    EXPECT_EQ(rowAt(8, 25), " Save changes (Y/N)?  Esc goes back to the text");
    EXPECT_EQ(hostFile("NOTE.TXT"), "ab\tc\nsecond\n");  // left without saving
}

TEST_F(EditTest, LeavingAsksWhetherToSave) {
    tree.file("A.TXT", "a");
    // The keys of both runs are queued before the first starts, and the event numbers run on: this
    // run takes 0 to 2 and the next one 3 to 8.
    key('1').extended(AltX).key('y');                                // saved on the way out
    // The 2 goes in front of "1a". Esc asks, the second Esc returns to the text with the cursor
    // where it was, so the 3 lands after the 2, and Y then saves "231a".
    key('2').key(Escape).key(Escape).key('3').key(Escape).key('Y');  // Esc goes back first
    run("EDIT A.TXT");
    EXPECT_EQ(hostFile("A.TXT"), "1a");
    run("EDIT A.TXT");
    EXPECT_EQ(hostFile("A.TXT"), "231a");
    EXPECT_EQ(rowAt(6, 2), "21a");  // back in the text after the second Esc
}

TEST_F(EditTest, CtrlCNeitherLeavesNorLosesTheText) {
    tree.file("A.TXT", "a");
    // The second Ctrl+C comes while the question of Esc is open. The 2 after it must still reach
    // the text, which the saved "12a" shows.
    key('1').key(ControlC).key(Escape).key(ControlC).key('2').extended(F2).key(Escape);
    run("EDIT A.TXT");
    EXPECT_EQ(rowAt(2, 25), " Ctrl+C does not leave EDIT: Esc does, asking first");
    EXPECT_EQ(hostFile("A.TXT"), "12a");
}

TEST_F(EditTest, AClickPlacesTheCursor) {
    tree.file("A.TXT", "first\nsecond\n");
    // Screen rows and columns count from 1 and the title takes row 1, so row 3 is the second line
    // and column 4 lies between "sec" and "ond". Row 20 is below the text, where the empty last
    // line takes the cursor.
    click(3, 4).key('Z').click(20, 70).key('!').extended(F2).key(Escape);
    run("EDIT A.TXT");
    EXPECT_EQ(hostFile("A.TXT"), "first\nsecZond\n!");  // below the text: its last line
}

TEST_F(EditTest, ANewNameIsMadeOnTheFirstSave) {
    key('h').key('i').key(Enter).key('!').extended(F2).key(Escape);
    run("EDIT new.txt");
    EXPECT_NE(rowAt(0, 1).find("[New file]"), std::string::npos) << rowAt(0, 1);
    EXPECT_EQ(hostFile("new.txt"), "hi\r\n!");
    // "hi", CR LF and "!" make the 5 bytes: a new file has no line end to copy, so Enter gives CR
    // LF. The host's file keeps the case typed, although EDIT shows the name in capitals.
    EXPECT_EQ(rowAt(5, 25), " Saved C:\\NEW.TXT (5 bytes)");
}

TEST_F(EditTest, ALongNameIsTakenWithOrWithoutItsQuotes) {
    key('a').extended(F2).key(Escape);
    key('b').extended(F2).key(Escape);
    run("EDIT \"New notes.txt\"");
    // The spaces around the name are dropped and the one inside it is kept.
    run("EDIT  Other notes.txt ");
    EXPECT_EQ(hostFile("New notes.txt"), "a");
    EXPECT_EQ(hostFile("Other notes.txt"), "b");
}

TEST_F(EditTest, AReadOnlyFileOpensForViewingOnly) {
    auto path = tree.file("RO.TXT", "keep\n");
    ::chmod(path.c_str(), 0444);
    // The x and F2 are both refused, so the text is unchanged and Esc leaves without a question.
    key('x').extended(F2).key(Escape);
    run("EDIT RO.TXT");
    EXPECT_NE(rowAt(0, 1).find("[Read-only]"), std::string::npos) << rowAt(0, 1);
    EXPECT_EQ(rowAt(0, 25), " C:\\RO.TXT is read-only: open for viewing only");
    EXPECT_EQ(rowAt(1, 25), " C:\\RO.TXT is read-only: it cannot be changed here");
    EXPECT_EQ(rowAt(1, 2), "keep");
    EXPECT_EQ(bells(), 2);
    EXPECT_EQ(hostFile("RO.TXT"), "keep\n");
}

TEST_F(EditTest, AFailedSaveSaysSoAndKeepsTheText) {
    tree.file("DOCS/A.TXT", "text\n");
    // Events 0 to 4. F2 is event 1, and the directory is removed just before it, when the file has
    // long been read. The Y that follows goes into the text, and Esc still has to ask because
    // nothing was saved.
    key('X').extended(F2).key('Y').key(Escape).key('n');
    // The directory goes away while the file is being edited.
    recorder.before(1, [this] { std::filesystem::remove_all(tree.root() / "DOCS"); });
    run("EDIT DOCS\\A.TXT");
    EXPECT_TRUE(rowAt(2, 25).starts_with(" Not saved: ")) << rowAt(2, 25);
    EXPECT_TRUE(rowAt(2, 25).ends_with("The text is kept here.")) << rowAt(2, 25);
    EXPECT_EQ(rowAt(3, 2), "XYtext");
    EXPECT_NE(rowAt(3, 1).find("A.TXT *"), std::string::npos) << rowAt(3, 1);
    EXPECT_EQ(rowAt(4, 25), " Save changes (Y/N)?  Esc goes back to the text");
}

TEST_F(EditTest, ASaveTheHostRefusesLeavesTheFileAsItWasAndTheTextKept) {
    const char* full = " Not saved: the disk is full or cannot be written. The text is kept here.";
    struct Case {
        dos::HostCall call;
        int error;
        // A refusal to make the new file is told from the later steps: EACCES there says access
        // denied, while the same error from the rename gives the message about the disk.
        const char* said;
    } cases[] = {
        // The new file cannot be made, as in a read-only directory.
        {dos::HostCall::OpenUnnamed, EACCES, " Not saved: access denied. The text is kept here."},
        {dos::HostCall::Write, ENOSPC, full},
        {dos::HostCall::Sync, EIO, full},
        {dos::HostCall::Rename, EACCES, full},
    };
    auto directory = tree.directory("DOCS");
    // The number of this case's first event. Events are counted across runs and each case takes
    // four, hence the += 4 at the end of the loop.
    int first = 0;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(dos::hostCallName(testCase.call));
        tree.file("DOCS/A.TXT", "old text\n");
        // X, F2 refused; Ctrl+S once the host allows it again; Esc leaves, nothing unsaved.
        key('X').extended(F2).key(CtrlS).key(Escape);
        std::string afterRefusal;
        std::vector<std::string> namesAfterRefusal;
        // Armed after X and just before F2, so that opening and reading the file are not hit by
        // the fault.
        recorder.before(first + 1, [&] { host.failEvery(testCase.call, testCase.error); });
        // Runs after the refused save and before Ctrl+S, the one moment when what the refusal left
        // on the disk can be seen. Healing here lets the second save go through.
        recorder.before(first + 2, [&] {
            host.heal();
            afterRefusal = hostFile("DOCS/A.TXT");
            for (const auto& entry : std::filesystem::directory_iterator(directory))
                namesAfterRefusal.push_back(entry.path().filename().string());
        });
        run("EDIT DOCS\\A.TXT");
        // Event first + 2 is Ctrl+S, so these rows show the screen the refused save left.
        EXPECT_EQ(rowAt(first + 2, 25), testCase.said);
        EXPECT_EQ(rowAt(first + 2, 2), "Xold text");
        EXPECT_NE(rowAt(first + 2, 1).find("A.TXT *"), std::string::npos) << rowAt(first + 2, 1);
        EXPECT_EQ(afterRefusal, "old text\n");
        EXPECT_EQ(namesAfterRefusal, std::vector<std::string>{"A.TXT"}) << "no temporary file left";
        EXPECT_EQ(hostFile("DOCS/A.TXT"), "Xold text\n");  // the text was never lost
        first += 4;
    }
}

TEST_F(EditTest, FilesItCannotHoldAreRefusedUntouched) {
    // The length is given because the literal holds a NUL, at which the string would otherwise end
    // after "ab".
    tree.file("BIN.DAT", std::string("ab\0cd", 5));
    auto large = tree.file("LARGE.LOG");
    // Sets the size without writing any data: 40 * 1,048,576 = 41,943,040 bytes, the figure in the
    // message.
    std::filesystem::resize_file(large, std::uintmax_t{40} << 20);
    tree.directory("DOCS");
    ::mkfifo((tree.root() / "PIPE").c_str(), 0644);  // never opened, so never waited on
    // One key to dismiss each of the four messages, so event n belongs to run n.
    key('x').key('x').key('x').key('x');
    run("EDIT BIN.DAT");
    run("EDIT LARGE.LOG");
    run("EDIT DOCS");
    run("EDIT PIPE");
    EXPECT_NE(rowAt(0, 12).find("C:\\BIN.DAT holds NUL bytes"), std::string::npos) << dumpAt(0);
    EXPECT_NE(rowAt(1, 12).find("C:\\LARGE.LOG is too large to edit (41,943,040 bytes"),
              std::string::npos)
        << dumpAt(1);
    EXPECT_NE(rowAt(2, 12).find("is a directory"), std::string::npos) << dumpAt(2);
    // Opening a pipe to read would wait for a writer, so it has to be refused by its type first.
    EXPECT_NE(rowAt(3, 12).find("Cannot open C:\\PIPE: access denied"), std::string::npos)
        << dumpAt(3);
    EXPECT_EQ(hostFile("BIN.DAT"), std::string("ab\0cd", 5));
}

// The window's close asks as Esc does: Esc at the question cancels the close, Y saves and
// lets it go, N lets it go; with nothing changed it goes at once.
TEST_F(EditTest, TheWindowsCloseAsksBeforeUnsavedTextGoes) {
    struct Case {
        const char* name;
        const char* answers;  // after "1" typed and the close
        bool closes;
        const char* saved;
    } cases[] = {
        {"Esc cancels", "\x1b", false, "a"},
        {"Y saves", "y", true, "1a"},
        {"N throws away", "n", true, "a"},
    };
    int first = 0;  // the first scripted event of the case
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tree.file("A.TXT", "a");
        key('1');
        script.close(KeyGapMs);
        type(test.answers);
        if (!test.closes) key(Escape).key('n');  // back in the text, then leave unsaved
        bool closed = false;
        try {
            run("EDIT A.TXT");
        } catch (const FrontendClosed&) {
            closed = true;
        }
        EXPECT_EQ(closed, test.closes);
        EXPECT_EQ(rowAt(first + 2, 25), " Save changes (Y/N)?  Esc goes back to the text")
            << dumpAt(first + 2);
        EXPECT_EQ(hostFile("A.TXT"), test.saved);
        EXPECT_FALSE(std::filesystem::exists(tree.root() / "A.TXT.save"));
        first += test.closes ? 3 : 5;
    }
    script.close(KeyGapMs);
    EXPECT_THROW(run("EDIT A.TXT"), FrontendClosed);  // unchanged: no question
}

// A hangup or SIGTERM with unsaved text writes it beside the file, leaves the file as it was,
// and the next EDIT of the file says where the text is.
TEST_F(EditTest, AHangupPutsUnsavedTextBesideTheFile) {
    tree.file("Report 2024 final.txt", "old\n");
    InputEvent hangup;
    hangup.kind = InputEvent::Kind::Hangup;
    type("new ");
    script.add(KeyGapMs, hangup);
    try {
        run("EDIT \"Report 2024 final.txt\"");
        ADD_FAILURE() << "the hangup did not end EDIT";
    } catch (const FrontendClosed& closed) {
        EXPECT_EQ(closed.way, FrontendClosed::Way::HungUp);
    }
    EXPECT_EQ(hostFile("Report 2024 final.txt"), "old\n");
    EXPECT_EQ(hostFile("Report 2024 final.txt.save"), "new old\n");

    key(Escape);
    run("EDIT \"Report 2024 final.txt\"");
    EXPECT_EQ(rowAt(5, 25), " Text not saved when EDIT was ended is in Report 2024 final.txt.save")
        << dumpAt(5);
}

}  // namespace
}  // namespace quorvex::testing
