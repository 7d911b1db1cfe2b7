// Changes made through symbolic links. A link to a place outside the drive may be read through,
// but nothing through it changes that place; a link to a place inside the drive works as the
// place itself does; the links themselves may be deleted and renamed.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/failure_of.h"
#include "support/fault_host_calls.h"
#include "support/hostile_tree.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// Status follows links, so for a path that is a link this tells of the file or directory it leads
// to. The owner's write bit is what counts; group and other bits are not looked at.
bool writable(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Drive C: with its links: OUT and OUTFILE.TXT lead outside, IN and INFILE.TXT to the same
// files inside (DOCS), BROKEN nowhere. The outside tree and DOCS hold alike files.
class LinkedDrive {
  public:
    // The order matters: the two trees are filled first, then the links laid, then the machine
    // started on the finished drive, which packs IN.ZIP itself. The host is a parameter so that a
    // test can have host calls fail; without one the real calls are used.
    explicit LinkedDrive(dos::HostCalls& host = dos::realHostCalls()) {
        // Both places get the same names and bytes, so one check of a change can be asked of
        // either of them.
        for (const fs::path& place : {outside.root(), tree.root() / "DOCS"}) {
            fs::create_directories(place);
            std::ofstream(place / "DATA.TXT") << "data";
            std::ofstream(place / "FILE.TXT") << "file";
            fs::create_directories(place / "EMPTY");
            fs::create_directories(place / "SUB");
            std::ofstream(place / "SUB" / "DEEP.TXT") << "deep";
        }
        tree.file("A.TXT", "alpha");
        tree.file("PACK/X.TXT", "x");
        tree.file("PACK/SUB/Y.TXT", "y");
        fs::create_directory_symlink(outside.root(), tree.root() / "OUT");
        fs::create_symlink(outside.root() / "FILE.TXT", tree.root() / "OUTFILE.TXT");
        fs::create_directory_symlink(tree.root() / "DOCS", tree.root() / "IN");
        fs::create_symlink(tree.root() / "DOCS" / "FILE.TXT", tree.root() / "INFILE.TXT");
        // The target is not created, so this link dangles; a write that followed it would make the
        // file missing in the outside tree.
        fs::create_symlink(outside.root() / "missing", tree.root() / "BROKEN");
        machine = std::make_unique<Machine>(script, dos::defaultDriveConfig(tree.root()),
                                            standInPrograms(), host);
        machine->video().setMode(pc::VideoMode::Grid80x60);
        machine->dos().setCurrentDrive(dos::DriveC);
        // Packing is done from within PACK so that the names in the archive are X.TXT and
        // SUB/Y.TXT, with no PACK in front. The way back to the root afterwards lets the tests
        // name A.TXT, OUT and the other entries without a path.
        run("CD PACK");
        run("PKZIP -rp C:\\IN.ZIP *.*");
        run("CD \\");
    }

    // Runs one line as the shell does, after a clear screen; the rows it then shows.
    std::string run(std::string_view line) {
        // Without the clearing, a message left by an earlier line could satisfy a search meant for
        // this one.
        machine->video().clear();
        machine->video().setCursor(1, 1);
        commandInterpreterMain(*machine, "/C " + std::string(line));
        std::string shown;
        // Rows count from 1 and empty ones are left out. Each row ends in a newline, so a message
        // that wraps over two rows would not be found as one string.
        for (int row = 1; row <= machine->video().rows(); ++row)
            if (std::string text = trimmedRow(machine->video(), row); !text.empty())
                shown += text + "\n";
        return shown;
    }
    dos::Dos& dos() { return machine->dos(); }

    TempTree tree;
    TempTree outside;
    ScriptFrontend script;
    // Declared last and so destroyed first, while the script and both trees that it was built with
    // still exist.
    std::unique_ptr<Machine> machine;
};

// The names a write goes through: a directory link and a file link in C:\.
struct Through {
    // Names are given relative to the root of C:, which the constructor leaves as the current
    // directory. They serve both in the command lines and in the messages expected back.
    std::string directory;
    std::string file;
};
const Through Outside{"OUT", "OUTFILE.TXT"};
const Through Inside{"IN", "INFILE.TXT"};

// A command line with {D} for the directory link and {F} for the file link.
std::string lineFor(std::string line, const Through& through) {
    // The search starts anew after each replacement and ends because neither link name contains a
    // placeholder. With Outside, COPY A.TXT {D}\NEW.TXT becomes COPY A.TXT OUT\NEW.TXT. The 3 is
    // the length of a placeholder.
    for (std::size_t at; (at = line.find("{D}")) != std::string::npos;)
        line.replace(at, 3, through.directory);
    for (std::size_t at; (at = line.find("{F}")) != std::string::npos;)
        line.replace(at, 3, through.file);
    return line;
}

using Action = std::function<std::string(LinkedDrive&, const Through&)>;

// A line run by the interpreter (after `keys` are typed): gives the screen.
Action command(std::string line, std::string keys = "") {
    // Line and keys are captured by value, because the action is kept in a table and runs long
    // after this function has returned. The keys are queued before the line runs, so a prompt
    // finds its answer waiting.
    return [line, keys](LinkedDrive& drive, const Through& through) {
        drive.script.type(keys);
        return drive.run(lineFor(line, through));
    };
}

// A DOS call, as the programs make it: gives "failure N".
Action call(std::function<void(dos::Dos&, const Through&)> action) {
    return [action](LinkedDrive& drive, const Through& through) {
        // An action that goes through gives "failure 0", since failureOf yields 0 when nothing
        // fails. The reference captures are sound because the inner lambda is run before this
        // statement ends.
        return "failure " + std::to_string(failureOf([&] { action(drive.dos(), through); }));
    };
}

// Closing here, rather than leaving it to the destructor, keeps a failure at close within the
// action that failureOf watches. The three bytes written are what the expected contents of the
// open modes are worked out from.
void writeAndClose(dos::File file) {
    file.write("new");
    file.close();
}

TEST(OutsideLinks, NothingOutsideChangesThroughALinkAndInsideLinksWork) {
    using Mode = dos::OpenMode;
    struct Write {
        const char* what;
        Action act;
        // May hold {D}, which the loop below fills in with lineFor before looking for the text as
        // a part of the screen.
        const char* refusal;                       // shown when refused
        // Gets the host path of the place, not the link, so it looks at the true file. It is asked
        // for the run through the inside link; the outside run compares whole snapshots instead.
        std::function<bool(const fs::path&)> did;  // the change made in a place
    };
    // Just the pointer to the name is kept, which is enough as the names passed are string
    // literals.
    auto exists = [](const char* name) {
        return [name](const fs::path& place) { return fs::exists(place / name); };
    };
    auto gone = [](const char* name) {
        return [name](const fs::path& place) { return !fs::exists(place / name); };
    };
    auto holds = [](const char* name, const char* bytes) {
        return [=](const fs::path& place) { return hostBytes(place / name) == bytes; };
    };
    // A fixed time far from the present, so a file that has just been made cannot have it by
    // chance. The same number of seconds is compared with st_mtime in the check.
    const std::timespec Time{1000000000, 0};
    // Each row is one way to change a place, run once through the outside link and once through
    // the inside one. The check has to be false before the action, or the inside run would prove
    // nothing: DATA.TXT starts as "data", FILE.TXT as "file", and NEW.TXT does not exist.
    const Write writes[] = {
        {"COPY into", command("COPY A.TXT {D}"), "Access denied - C:\\{D}\\A.TXT not copied",
         holds("A.TXT", "alpha")},
        {"COPY to a name", command("COPY A.TXT {D}\\NEW.TXT"),
         "Access denied - {D}\\NEW.TXT not copied", holds("NEW.TXT", "alpha")},
        {"COPY over", command("COPY /Y A.TXT {D}\\DATA.TXT"),
         "Access denied - {D}\\DATA.TXT not copied", holds("DATA.TXT", "alpha")},
        {"REN", command("REN {D}\\DATA.TXT NEW.TXT"), "Access denied", exists("NEW.TXT")},
        {"MD", command("MD {D}\\NEW"), "Unable to create directory", exists("NEW")},
        {"RD", command("RD {D}\\EMPTY"), "Invalid path, not directory,", gone("EMPTY")},
        {"DEL", command("DEL {D}\\DATA.TXT"), "Access denied", gone("DATA.TXT")},
        {"DEL *.*", command("DEL {D}\\*.*", "y"), "Access denied", gone("FILE.TXT")},
        {"ATTRIB +R of a file link", command("ATTRIB +R {F}"), "Access denied",
         [](const fs::path& place) { return !writable(place / "FILE.TXT"); }},
        {"ATTRIB +R below", command("ATTRIB +R {D}\\DATA.TXT"), "Access denied",
         [](const fs::path& place) { return !writable(place / "DATA.TXT"); }},
        {"DELTREE", command("DELTREE /Y {D}\\SUB", " "), "Access denied", gone("SUB")},
        {"PKUNZIP", command("PKUNZIP -d IN.ZIP {D}"), "PKUNZIP: Refused X.TXT",
         holds("SUB/Y.TXT", "y")},
        {"PKZIP", command("PKZIP {D}\\NEW.ZIP A.TXT"),
         "PKZIP: C:\\{D}\\NEW.ZIP not written: access denied", exists("NEW.ZIP")},
        {"saving a file link", call([](dos::Dos& dos, const Through& through) {
             // The path ends in the link itself, so the refusal has to come from where the last
             // name leads. In the next row the link is a directory on the way.
             dos.replaceFile(through.file, "saved");
         }),
         "failure 75", holds("FILE.TXT", "saved")},
        {"saving below", call([](dos::Dos& dos, const Through& through) {
             dos.replaceFile(through.directory + "\\DATA.TXT", "saved");
         }),
         "failure 75", holds("DATA.TXT", "saved")},
        {"saving a new file", call([](dos::Dos& dos, const Through& through) {
             dos.replaceFile(through.directory + "\\NEW.TXT", "saved");
         }),
         "failure 75", holds("NEW.TXT", "saved")},
        {"writing a file link", call([&](dos::Dos& dos, const Through& through) {
             // Write empties the file first: "file" becomes "new", with no fourth byte left over.
             writeAndClose(dos.openFile(through.file, Mode::Write));
         }),
         "failure 75", holds("FILE.TXT", "new")},
        {"appending to a file link", call([&](dos::Dos& dos, const Through& through) {
             // Append keeps the old four bytes and adds three, which gives "filenew".
             writeAndClose(dos.openFile(through.file, Mode::Append));
         }),
         "failure 75", holds("FILE.TXT", "filenew")},
        {"updating a file link", call([&](dos::Dos& dos, const Through& through) {
             // Update writes over the start and does not shorten the file: "new" covers "fil" and
             // the "e" stays, so the result is "newe".
             writeAndClose(dos.openFile(through.file, Mode::Update));
         }),
         "failure 75", holds("FILE.TXT", "newe")},
        {"a new file below", call([&](dos::Dos& dos, const Through& through) {
             writeAndClose(dos.openFile(through.directory + "\\NEW.TXT", Mode::CreateNew));
         }),
         "failure 75", holds("NEW.TXT", "new")},
        {"a pending file replacing one below", call([&](dos::Dos& dos, const Through& through) {
             // The action covers opening, writing and commit, so the refusal may come from
             // whichever step meets it first. Inside, the new bytes must be in place once commit
             // has returned.
             std::unique_ptr<dos::PendingFile> file =
                 dos.openPendingFile(through.directory + "\\DATA.TXT", dos::ExistingFile::Replace);
             file->file().write("new");
             file->commit();
         }),
         "failure 75", holds("DATA.TXT", "new")},
        {"the date of a file link",
         call([&](dos::Dos& dos, const Through& through) { dos.setModified(through.file, Time); }),
         "failure 75",
         [](const fs::path& place) {
             // The call stat follows links, though here the path is already the true file. The
             // word struct is needed because a function of the same name hides the type.
             struct stat status {};
             return ::stat((place / "FILE.TXT").c_str(), &status) == 0 &&
                    status.st_mtime == 1000000000;
         }},
        {"the directory link read-only", call([&](dos::Dos& dos, const Through& through) {
             // Here the link is the object of the call, not a step on the way: the attribute would
             // land on the directory it leads to, so the check looks at the place itself.
             dos.setReadOnly(through.directory, true);
         }),
         "failure 75", [](const fs::path& place) { return !writable(place); }},
        {"moving a file out", call([&](dos::Dos& dos, const Through& through) {
             // A rename takes the file away from its old directory, so moving out changes the
             // outside place as much as a deletion does.
             dos.rename(through.directory + "\\DATA.TXT", "C:\\MOVED.TXT");
         }),
         "failure 75", gone("DATA.TXT")},
        // Refused as any new name a rename cannot take.
        {"moving a file in", call([&](dos::Dos& dos, const Through& through) {
             dos.rename("C:\\A.TXT", through.directory + "\\A.TXT");
         }),
         "failure 58", holds("A.TXT", "alpha")},
    };
    // Two new drives are made for each row, because a change such as a deletion would spoil the
    // files that the next run starts from.
    for (const Write& write : writes) {
        SCOPED_TRACE(write.what);
        {
            LinkedDrive drive;
            // Taken after the constructor has run, so the files it put there belong to the
            // expected state.
            std::map<std::string, std::string> before = hostSnapshot(drive.outside.root());
            std::string shown = write.act(drive, Outside);
            EXPECT_NE(shown.find(lineFor(write.refusal, Outside)), std::string::npos) << shown;
            // The message alone would not do: a command could report a refusal after it had
            // already changed something, and comparing the whole tree catches that.
            EXPECT_EQ(hostSnapshot(drive.outside.root()), before) << shown;
            // The shell goes on.
            EXPECT_NE(drive.run("TYPE OUTFILE.TXT").find("file"), std::string::npos);
        }
        {
            LinkedDrive drive;
            std::map<std::string, std::string> before = hostSnapshot(drive.outside.root());
            std::string shown = write.act(drive, Inside);
            EXPECT_TRUE(write.did(drive.tree.root() / "DOCS")) << shown;
            // Rows made with call show a failure number and no such text, so for them the check
            // above is the one that tells.
            EXPECT_EQ(shown.find("Access denied"), std::string::npos) << shown;
            // Writing through an inside link must leave the outside tree alone as well.
            EXPECT_EQ(hostSnapshot(drive.outside.root()), before);
        }
    }
}

TEST(OutsideLinks, ReadsGoThroughAndTheLinksThemselvesMayGo) {
    LinkedDrive drive;
    std::map<std::string, std::string> before = hostSnapshot(drive.outside.root());
    // The listing sets the name in eight columns, then a space, then the extension: DATA is
    // followed by four spaces of padding and one between.
    EXPECT_NE(drive.run("DIR OUT").find("DATA     TXT"), std::string::npos);
    EXPECT_NE(drive.run("TYPE OUTFILE.TXT").find("file"), std::string::npos);
    drive.run("COPY OUT\\DATA.TXT C:\\");
    EXPECT_EQ(hostBytes(drive.tree.root() / "DATA.TXT"), "data");
    // DEEP.TXT lies in SUB below the link, so finding it in the archive shows that the recursion
    // went through the link and on down.
    drive.run("PKZIP -r C:\\READ.ZIP OUT\\*.*");
    EXPECT_NE(drive.run("PKUNZIP -v READ.ZIP").find("DEEP.TXT"), std::string::npos);

    // A link deleted or renamed is the drive's own name; what it leads to stays.
    drive.run("REN OUT AWAY");
    // Asks about the name itself and not its target, so a rename that had left a copy of the
    // directory in place of the link would fail here.
    EXPECT_TRUE(fs::is_symlink(drive.tree.root() / "AWAY"));
    drive.run("DEL OUTFILE.TXT");
    // The status is taken without following the link, so it is "not found" once the name itself is
    // gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.tree.root() / "OUTFILE.TXT")));
    // The risk is in walking into the link and deleting the files behind it; the snapshot at the
    // end shows that this did not happen.
    drive.run("DELTREE /Y AWAY");
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.tree.root() / "AWAY")));
    EXPECT_EQ(hostSnapshot(drive.outside.root()), before);
}

TEST(OutsideLinks, ABrokenLinkLeadsNoWriteOutside) {
    LinkedDrive drive;
    std::map<std::string, std::string> before = hostSnapshot(drive.outside.root());
    // BROKEN is tried as a target file, a new directory, a step in a path, an archive and a place
    // to unpack to. What each line shows is not checked, just that the outside tree is as before,
    // and that after each line so that the culprit is named.
    for (const char* line :
         {"COPY A.TXT BROKEN", "MD BROKEN", "MD BROKEN\\NEW", "COPY A.TXT BROKEN\\A.TXT",
          "ATTRIB +R BROKEN", "PKZIP BROKEN A.TXT", "PKUNZIP IN.ZIP BROKEN"}) {
        drive.run(line);
        EXPECT_EQ(hostSnapshot(drive.outside.root()), before) << line;
    }
    // Which failure it is stays open: a nonzero number is enough.
    EXPECT_NE(failureOf([&] { drive.dos().openFile("BROKEN", dos::OpenMode::Write); }), 0);
    EXPECT_NE(failureOf([&] { drive.dos().openFile("BROKEN", dos::OpenMode::Append); }), 0);
    EXPECT_EQ(hostSnapshot(drive.outside.root()), before);
    EXPECT_FALSE(fs::exists(drive.outside.root() / "missing"));
}

TEST(OutsideLinks, APathThatCannotBeResolvedIsRefused) {
    // Declared before the drive, so it is destroyed after the machine that makes its calls through
    // it.
    FaultHostCalls host;
    LinkedDrive drive(host);
    // Set after the drive is built, so packing IN.ZIP in the constructor is not disturbed. From
    // here on each attempt to resolve a path fails with EIO.
    host.failEvery(dos::HostCall::ResolvePath, EIO);
    // IN leads inside and the same line would work if its path could be resolved, so the refusal
    // comes from not knowing where the link leads.
    EXPECT_NE(drive.run("MD IN\\NEW").find("Unable to create directory"), std::string::npos);
    EXPECT_FALSE(fs::exists(drive.tree.root() / "DOCS" / "NEW"));
    // A path through no link needs no resolving.
    drive.run("MD DOCS\\NEW");
    EXPECT_TRUE(fs::is_directory(drive.tree.root() / "DOCS" / "NEW"));
}

// A link that leads nowhere, or round in a loop, is a file to DEL: the link goes, and what
// any link leads to stays.
TEST(OutsideLinks, DelRemovesLinksThatLeadNowhere) {
    LinkedDrive drive;
    // Relative targets are looked up in the directory of the link itself, so LOOPA and LOOPB lead
    // to each other on the drive, and GONE.TXT would be a file beside them.
    fs::create_symlink("LOOPB", drive.tree.root() / "LOOPA");
    fs::create_symlink("LOOPA", drive.tree.root() / "LOOPB");
    fs::create_symlink("GONE.TXT", drive.tree.root() / "DANGLE.TXT");
    std::map<std::string, std::string> outside = hostSnapshot(drive.outside.root());
    drive.run("DEL DANGLE.TXT");
    // Exists would be false for a dangling link even before the DEL; is_symlink looks at the name
    // itself.
    EXPECT_FALSE(fs::is_symlink(drive.tree.root() / "DANGLE.TXT"));
    drive.script.type("y");
    std::string shown = drive.run("DEL *.*");
    // The link question comes first on purpose: exists follows links and would throw on a loop,
    // and it is not reached while the name is still a link.
    for (const char* name : {"LOOPA", "LOOPB", "BROKEN", "OUTFILE.TXT", "INFILE.TXT", "A.TXT"})
        EXPECT_FALSE(fs::is_symlink(drive.tree.root() / name) ||
                     fs::exists(drive.tree.root() / name))
            << name << "\n"
            << shown;
    // Links to directories are not files to *.*, so OUT stays. INFILE.TXT did go, yet
    // DOCS\FILE.TXT, which it led to, keeps its bytes.
    EXPECT_TRUE(fs::is_symlink(drive.tree.root() / "OUT"));
    EXPECT_EQ(hostBytes(drive.tree.root() / "DOCS" / "FILE.TXT"), "file");
    EXPECT_EQ(hostSnapshot(drive.outside.root()), outside);
}

}  // namespace
}  // namespace quorvex::testing
