// The archivers keep Unix file modes as Unix zip tools do: PKZIP stores them for unzip, and
// PKUNZIP gives back what a zip made on Unix holds, less the umask and the special bits.
#include <sys/stat.h>
#include <zip.h>

#include <vector>

#include "archive/archive_fixture.h"

namespace quorvex::testing {
namespace {

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// The umask of the test for the time it runs.
class WithUmask {
  public:
    explicit WithUmask(mode_t mask) : old_(umask(mask)) {}
    ~WithUmask() { umask(old_); }
    WithUmask(const WithUmask&) = delete;
    WithUmask& operator=(const WithUmask&) = delete;

  private:
    mode_t old_;
};

struct ModeCase {
    const char* name;
    mode_t mode;       // the file's mode where it was packed
    const char* list;  // as `unzip -Z` shows it
    mode_t unpacked;   // its mode once unpacked, under the umask 022
};

TEST_F(ArchiveTest, PkzipStoresEachFilesModeForUnzip) {
    WithUmask mask(022);
    const std::vector<ModeCase> cases = {
        {"run.sh", 0755, "-rwxr-xr-x", 0755},
        {"notes.txt", 0644, "-rw-r--r--", 0644},
        {"locked.txt", 0444, "-r--r--r--", 0444},
        {"own.key", 0600, "-rw-------", 0600},
    };
    for (const ModeCase& c : cases) {
        tree.file(std::string("SRC/") + c.name, c.name);
        ASSERT_EQ(chmod((tree.root() / "SRC" / c.name).c_str(), c.mode), 0);
    }
    tree.directory("OUT");
    runIn("\\SRC", "Z:\\PKZIP C:\\OUT\\MODES *.*");
    ASSERT_TRUE(std::filesystem::exists(tree.root() / "OUT/MODES.ZIP")) << screen();

    std::string listed = hostRun(tree.root() / "OUT", "unzip -Z MODES.ZIP").output;
    HostRun unpacked = hostRun(tree.root() / "OUT", "unzip -q MODES.ZIP -d back");
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "-rwxr-xr-x  3.0 unx  ... run.sh": the mode, made on Unix.
        std::istringstream lines(listed);
        std::string line;
        bool found = false;
        while (std::getline(lines, line)) {
            if (line.size() < std::string(c.name).size() ||
                line.compare(line.size() - std::string(c.name).size(), std::string::npos, c.name) !=
                    0)
                continue;
            found = true;
            EXPECT_EQ(line.substr(0, 10), c.list) << line;
            EXPECT_NE(line.find(" unx "), std::string::npos) << line;
        }
        EXPECT_TRUE(found) << listed;
        EXPECT_EQ(modeOf(tree.root() / "OUT/back" / c.name), c.unpacked);
    }
}

TEST_F(ArchiveTest, PkunzipGivesBackTheModesOfAZipMadeOnUnix) {
    WithUmask mask(022);
    const std::vector<ModeCase> cases = {
        {"run.sh", 0755, "", 0755},     {"notes.txt", 0644, "", 0644},
        {"shared.txt", 0664, "", 0644},  // the umask applies
        {"setuid", 04755, "", 0755},     // never set-user-ID, set-group-ID or sticky
        {"sticky", 01777, "", 0755},    {"locked.txt", 0444, "", 0444},
    };
    for (const ModeCase& c : cases) {
        tree.file(std::string("SRC/") + c.name, c.name);
        ASSERT_EQ(chmod((tree.root() / "SRC" / c.name).c_str(), c.mode), 0);
    }
    HostRun zipped = hostRun(tree.root() / "SRC", "zip -qr ../HOST.ZIP .");
    ASSERT_EQ(zipped.status, 0) << zipped.output;
    tree.directory("BACK");
    run("Z:\\PKUNZIP -d HOST.ZIP C:\\BACK");
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hostBytes(tree.root() / "BACK" / c.name), c.name) << screen();
        EXPECT_EQ(modeOf(tree.root() / "BACK" / c.name), c.unpacked);
    }
}

// A zip made on DOS keeps attributes, not modes: its files are made as any new file is.
TEST_F(ArchiveTest, PkunzipMakesTheFilesOfADosZipAsAnyNewFile) {
    WithUmask mask(022);
    int error = 0;
    zip_t* zip = zip_open((tree.root() / "DOS.ZIP").c_str(), ZIP_CREATE, &error);
    ASSERT_NE(zip, nullptr);
    const char text[] = "from DOS";
    zip_source_t* source = zip_source_buffer(zip, text, sizeof text - 1, 0);
    zip_int64_t index = zip_file_add(zip, "DOS.TXT", source, 0);
    ASSERT_GE(index, 0);
    // The archive attribute, and the execute bits where a Unix mode would stand.
    zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS,
                                     (0100755u << 16) | 0x20);
    ASSERT_EQ(zip_close(zip), 0);
    tree.directory("BACK");
    run("Z:\\PKUNZIP -d DOS.ZIP C:\\BACK");
    EXPECT_EQ(hostBytes(tree.root() / "BACK/DOS.TXT"), "from DOS") << screen();
    EXPECT_EQ(modeOf(tree.root() / "BACK/DOS.TXT"), 0644u);
}

}  // namespace
}  // namespace quorvex::testing
