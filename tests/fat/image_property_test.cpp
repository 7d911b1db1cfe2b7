// Random sequences of the commands a user runs on a diskette (COPY, DEL, REN, MD, RD, ATTRIB
// and EDIT's save) against a model of what the disk must then hold: after each step
// dosfstools finds the image sound, and mtools and this DOS both see exactly the model.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "fat/image_fixture.h"
#include "machine/ascii.h"

namespace quorvex::testing {
namespace {

// Applies each random command twice, once to the image through DOS and once to an in-memory model,
// and compares the two after every step that ran. The model keeps paths with "/" and dosPath turns
// them into what a command line takes. Commands, names and contents are all drawn from one seeded
// generator, so a run can be repeated. A step whose command does not suit the present state is
// skipped. The same walk serves a FAT12 diskette and a FAT32 volume.
struct ModelFile {
    std::string bytes;
    bool readOnly = false;
};

// What the disk holds, by long path below the root ("SUB/a name.txt"); directories end in "/".
struct Model {
    std::map<std::string, ModelFile> files;
    // The empty string is the root. It is there from the start and RD never takes it, so there is
    // always a directory to pick.
    std::set<std::string> directories{""};

    // Gives the names in the form mtoolsTree uses, "::/SUB/" for a directory and "::/SUB/a.txt"
    // for a file; the root itself is left out.
    std::set<std::string> tree() const {
        std::set<std::string> names;
        for (const auto& [path, file] : files) names.insert("::/" + path);
        for (const std::string& directory : directories)
            if (!directory.empty()) names.insert("::/" + directory);
        return names;
    }
    // Whether a name is taken in a directory, whatever its case.
    bool taken(const std::string& directory, const std::string& name) const {
        // Tried with and without the closing "/", so that a file and a directory cannot share a
        // name either.
        auto same = [&](const std::string& path) {
            return equalsIgnoringCase(path, directory + name) ||
                   equalsIgnoringCase(path, directory + name + "/");
        };
        return std::any_of(files.begin(), files.end(),
                           [&](const auto& f) { return same(f.first); }) ||
               std::any_of(directories.begin(), directories.end(), same);
    }
    bool empty(const std::string& directory) const {
        // The closing "/" keeps the prefix honest: "SUB1/" does not begin "SUB11/", though "SUB1"
        // would.
        auto below = [&](const std::string& path) {
            return path != directory && path.rfind(directory, 0) == 0;
        };
        return std::none_of(files.begin(), files.end(),
                            [&](const auto& f) { return below(f.first); }) &&
               std::none_of(directories.begin(), directories.end(), below);
    }
};

std::string dosPath(const std::string& modelPath) {
    std::string path = "A:\\" + modelPath;
    for (char& character : path)
        if (character == '/') character = '\\';
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

class ImagePropertyTest : public ImageFixture {
  protected:
    // The container must not be empty, as size() - 1 would wrap round to a huge number. The result
    // refers into the container, so a caller that erases the item has to copy it first.
    template <typename Container>
    const auto& pick(const Container& items) {
        auto at = items.begin();
        std::advance(at, std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random));
        return *at;
    }
    // The length runs from 0 to most inclusive, so empty files occur as well.
    std::string bytesOf(std::size_t most) {
        std::string bytes(std::uniform_int_distribution<std::size_t>(0, most)(random), '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        return bytes;
    }

    void commandsKeepTheImageSound();

    // The fixed seed makes a failing step come back on the next run. Every draw counts, even those
    // made by the checks: adding or removing one changes all the steps after it.
    std::mt19937 random{20261226};
    Model model;
};

TEST_F(ImagePropertyTest, CommandsKeepTheImageSoundAndAsMtoolsReadsIt) {
    blankImage("-f 1440 -v PROPERTY");
    commandsKeepTheImageSound();
}

// The same on FAT32 with clusters of one sector: a root that grows cluster by cluster.
TEST_F(ImagePropertyTest, TheSameOnAFat32Volume) {
    // The size is in blocks of 1 KB, so 80,000 sectors; at one sector a cluster that leaves well
    // over the 65,525 clusters that FAT32 calls for.
    HostRun made = hostRun(
        tree.root(), "mkfs.fat -F 32 -s 1 -n PROPERTY -C " + shellWord(image.string()) + " 40000");
    ASSERT_EQ(made.status, 0) << made.output;
    commandsKeepTheImageSound();
}

void ImagePropertyTest::commandsKeepTheImageSound() {
    const std::vector<std::string> names = {
        "A.TXT", "readme.txt", "A Long Name.document", "Mixed.Case", "data file number 2.bin",
        "NOTES"};
    std::map<std::string, std::string> sources;  // long name on C: -> bytes
    for (const std::string& name : names) {
        sources[name] = bytesOf(40000);
        tree.file("c/src/" + name, sources[name]);
    }
    startMachine();

    for (int step = 0; step < 150; ++step) {
        std::string directory = pick(model.directories);
        // Stays empty when a case breaks off before running anything, which skips the checks
        // below. The step is used up all the same, so fewer than 150 commands may run.
        std::string done;
        switch (std::uniform_int_distribution<int>(0, 6)(random)) {
            case 0: {  // COPY, new or over a file there (never over a read-only one)
                const auto& [name, bytes] = pick(sources);
                auto existing = model.files.find(directory + name);
                if (existing != model.files.end() && existing->second.readOnly) break;
                // A name held in another case or by a directory would end up in the model twice,
                // so it is passed over.
                if (existing == model.files.end() && model.taken(directory, name)) break;
                run("COPY /Y \"C:\\SRC\\" + std::string(name) + "\" \"" + dosPath(directory) +
                    (directory.empty() ? "" : "\\") + "\"");
                model.files[directory + name].bytes = bytes;
                done = "COPY " + name + " to " + directory;
                break;
            }
            case 1: {  // DEL of one file
                if (model.files.empty()) break;
                // Copies, not references: path is still needed for the trace after its entry is
                // erased. REN below does the same.
                auto [path, file] = pick(model.files);
                run("DEL \"" + dosPath(path) + "\"");
                // DEL must leave a read-only file alone; the model keeps it, and the tree
                // comparison fails if the disk does not.
                if (!file.readOnly) model.files.erase(path);
                done = "DEL " + path;
                break;
            }
            case 2: {  // REN of a file to a name not taken
                if (model.files.empty()) break;
                auto [path, file] = pick(model.files);
                // For a file in the root rfind gives npos, and npos + 1 is 0, so the folder comes
                // out as the empty string.
                std::string folder = path.substr(0, path.rfind('/') + 1);
                std::string name = "renamed " + std::to_string(step) + (step % 2 ? ".txt" : "");
                // Mixes short and long names: step 3 gives R3.REN, step 4 "renamed 4" and step 5
                // "renamed 5.txt".
                if (step % 3 == 0) name = "R" + std::to_string(step) + ".REN";
                if (model.taken(folder, name)) break;
                run("REN \"" + dosPath(path) + "\" \"" + name + "\"");
                model.files.erase(path);
                // The read-only mark moves along with the bytes, so a later DEL of the new name
                // must still be refused.
                model.files[folder + name] = file;
                done = "REN " + path + " " + name;
                break;
            }
            case 3: {  // MD
                std::string name =
                    step % 2 ? "SUB" + std::to_string(step) : "Folder " + std::to_string(step);
                // The limit on the parent's length bounds the nesting: 30 characters and "Folder
                // 148/" make 41 at most.
                if (model.taken(directory, name) || directory.size() > 30) break;
                run("MD \"" + dosPath(directory + name) + "\"");
                model.directories.insert(directory + name + "/");
                done = "MD " + directory + name;
                break;
            }
            case 4: {  // RD of an empty directory
                if (directory.empty() || !model.empty(directory)) break;
                run("RD \"" + dosPath(directory) + "\"");
                model.directories.erase(directory);
                done = "RD " + directory;
                break;
            }
            case 5: {  // ATTRIB +R or -R
                if (model.files.empty()) break;
                // pick gives read-only access, so the entry is looked up again by its path to be
                // changed in place.
                auto& [path, file] = *model.files.find(pick(model.files).first);
                bool readOnly = !file.readOnly;
                run(std::string("ATTRIB ") + (readOnly ? "+R" : "-R") + " \"" + dosPath(path) +
                    "\"");
                file.readOnly = readOnly;
                done = "ATTRIB " + path;
                break;
            }
            case 6: {  // EDIT's save: the whole file anew
                if (model.files.empty()) break;
                auto& [path, file] = *model.files.find(pick(model.files).first);
                if (file.readOnly) break;
                file.bytes = bytesOf(60000);
                // Goes straight to the DOS object rather than through a command. The new size has
                // nothing to do with the old one, so the file may grow, shrink or become empty.
                dos().replaceFile(dosPath(path), file.bytes);
                done = "save " + path;
                break;
            }
        }
        if (done.empty()) continue;
        SCOPED_TRACE("step " + std::to_string(step) + ": " + done);
        ASSERT_TRUE(checkerFindsNothing());
        ASSERT_EQ(mtoolsTree(), model.tree());
        ASSERT_EQ(dosTree(), model.tree());
        if (!model.files.empty()) {
            // One file drawn at random is read back after each step; the loop at the end reads
            // them all, and so finds damage a command did to a file it was not meant to touch.
            const auto& [path, file] = pick(model.files);
            ASSERT_EQ(mtoolsBytes("/" + path), file.bytes) << path;
        }
    }
    for (const auto& [path, file] : model.files)
        EXPECT_EQ(mtoolsBytes("/" + path), file.bytes) << path;
}

}  // namespace
}  // namespace quorvex::testing
