// An image shared with other programs: locked (flock) shared while this program reads it and
// exclusively while it writes, and "in use" when another program holds it; two processes
// writing one image at once leave it sound with every file of both.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

// The image opened apart from the drive, as another program opens it: flock's locks of two
// opens conflict even within one process.
class OtherOpen {
  public:
    explicit OtherOpen(const std::filesystem::path& image)
        : descriptor_(::open(image.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~OtherOpen() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    OtherOpen(const OtherOpen&) = delete;
    OtherOpen& operator=(const OtherOpen&) = delete;
    // Whether the lock could be had at once; it is kept until unlock.
    bool tryLock(int operation) { return ::flock(descriptor_, operation | LOCK_NB) == 0; }
    void unlock() { ::flock(descriptor_, LOCK_UN); }

  private:
    int descriptor_;
};

class ImageLockTest : public ImageFixture {};

TEST_F(ImageLockTest, ImageHeldByAnotherProgramIsInUse) {
    blankImage();
    putFile("/OLD.TXT", "old");
    tree.file("c/NEW.TXT", "new");
    OtherOpen other(image);
    ASSERT_TRUE(other.tryLock(LOCK_EX));
    run("DIR A:\\");
    EXPECT_TRUE(shows("drive A is in use by another program")) << screen();
    run("COPY C:\\NEW.TXT A:\\");
    EXPECT_TRUE(shows("drive A is in use by another program")) << screen();

    // Held to be read: this program reads along, and writes nothing.
    other.unlock();
    ASSERT_TRUE(other.tryLock(LOCK_SH));
    run("DIR A:\\");
    EXPECT_TRUE(shows("OLD      TXT")) << screen();
    run("ECHO x > A:\\NEW.TXT");
    EXPECT_TRUE(shows("drive A is in use by another program")) << screen();
    EXPECT_EQ(mtoolsTree(), (std::set<std::string>{"::/OLD.TXT"}));

    other.unlock();
    run("COPY C:\\NEW.TXT A:\\");
    EXPECT_TRUE(shows("1 file(s) copied")) << screen();
    EXPECT_EQ(mtoolsBytes("/NEW.TXT"), "new");
}

TEST_F(ImageLockTest, ImageIsHeldWhileAFileIsWrittenOrReadAndFreeBetween) {
    blankImage();
    putFile("/OLD.TXT", "old");
    OtherOpen other(image);
    dos().listDirectory("A:\\");
    ASSERT_TRUE(other.tryLock(LOCK_EX)) << "a listing done holds nothing";
    other.unlock();

    std::unique_ptr<dos::PendingFile> pending =
        dos().openPendingFile("A:\\NEW.TXT", dos::ExistingFile::Refuse);
    pending->file().write("new");
    EXPECT_FALSE(other.tryLock(LOCK_SH)) << "written: held exclusively";
    pending->commit();
    pending.reset();
    ASSERT_TRUE(other.tryLock(LOCK_EX));
    other.unlock();

    {
        dos::File reading = dos().openFile("A:\\OLD.TXT", dos::OpenMode::Read);
        EXPECT_FALSE(other.tryLock(LOCK_EX)) << "read: held shared";
        EXPECT_TRUE(other.tryLock(LOCK_SH));
        other.unlock();
        EXPECT_EQ(reading.read(10), "old");
    }
    EXPECT_TRUE(other.tryLock(LOCK_EX));
}

// Files written by one process on one image, each one whole: true when all went well.
bool writeFiles(dos::Dos& dos, const std::string& directory, int count) {
    try {
        for (int index = 0; index < count; ++index) {
            std::string name = "A:\\" + directory + "\\F" + std::to_string(index) + ".TXT";
            dos.replaceFile(name, directory + patterned(700, static_cast<unsigned>(index)));
            dos.flush();
        }
        return true;
    } catch (const Failure&) {
        return false;
    }
}

TEST_F(ImageLockTest, TwoProcessesWritingOneImageLeaveItSoundWithEveryFile) {
    blankImage();
    putDirectory("/ONE");
    putDirectory("/TWO");
    constexpr int Count = 150;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dos::Dos own(driveConfig(), {"COMMAND.COM"});
        _exit(writeFiles(own, "TWO", Count) ? 0 : 1);
    }
    bool parentWrote = writeFiles(dos(), "ONE", Count);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(parentWrote);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(checkerFindsNothing());
    for (const char* directory : {"ONE", "TWO"}) {
        for (int index = 0; index < Count; ++index) {
            std::string path = std::string("/") + directory + "/F" + std::to_string(index) + ".TXT";
            ASSERT_TRUE(mtoolsBytes(path) ==
                        directory + patterned(700, static_cast<unsigned>(index)))
                << path;
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
