/*
 * Checks how a start directory and a text of drive entries become a table of optional mappings,
 * and how an environment stores its variables. The table is indexed by drive letter, with A: at 0,
 * and an unmapped drive is an empty slot. Parsed entries are laid over the defaults, so a drive
 * the text leaves out keeps its default mapping. A bad entry throws DriveConfigError, whose
 * message quotes the entry at fault.
 */
#include "machine/dos/drive_config.h"

#include <gtest/gtest.h>

#include "machine/dos/environment.h"
#include "support/temp_tree.h"

namespace quorvex::dos {
namespace {

using Kind = DriveMapping::Kind;

TEST(DriveConfig, DefaultDrives) {
    testing::TempTree tree;
    DriveConfig config = defaultDriveConfig(tree.root());
    EXPECT_EQ(config[0]->kind, Kind::Removable);
    EXPECT_TRUE(config[0]->hostPath.empty());
    EXPECT_EQ(config[1]->kind, Kind::Removable);
    EXPECT_EQ(config[DriveC]->kind, Kind::Fixed);
    EXPECT_EQ(config[DriveC]->hostPath, tree.root());
    EXPECT_EQ(config[DriveZ]->kind, Kind::System);
    for (int drive = 3; drive < DriveZ; ++drive) EXPECT_FALSE(config[drive]) << drive;
    EXPECT_EQ(parseDriveConfig("", tree.root()), config);
}

TEST(DriveConfig, Entries) {
    testing::TempTree tree;
    auto data = tree.directory("data");
    auto home = tree.directory("home");
    // One text holds several lenient cases: empty entries between and after semicolons are
    // skipped, spaces around an entry are dropped, and a lower-case drive letter works like a
    // capital.
    std::string text =
        "D=" + data.string() + ";;C=home ; a=removable:" + (tree.root() / "not-yet").string() + ";";
    DriveConfig config = parseDriveConfig(text, tree.root());
    EXPECT_EQ(config[3]->kind, Kind::Fixed);
    EXPECT_EQ(config[3]->hostPath, data);
    EXPECT_EQ(config[DriveC]->hostPath, home);  // relative to the start directory
    EXPECT_EQ(config[0]->kind, Kind::Removable);
    // This directory was not made, yet the entry is accepted because the drive is removable. A
    // plain entry naming a missing directory is an error.
    EXPECT_EQ(config[0]->hostPath, tree.root() / "not-yet");
    EXPECT_EQ(config[DriveZ]->kind, Kind::System);
}

// The drive letter, not the entry, decides the kind: B: becomes Removable and E: becomes Fixed
// from the same "image:" prefix.
TEST(DriveConfig, ImagesAreDiskettesOnAAndBAndFixedDisksElsewhere) {
    testing::TempTree tree;
    // The image need not be there yet: the drive is not ready until it is.
    DriveConfig config =
        parseDriveConfig("B=image:floppy.img;E=image:/disks/hard.img", tree.root());
    EXPECT_EQ(config[1], (DriveMapping{Kind::Removable, tree.root() / "floppy.img",
                                       DriveMapping::Disk::Image}));
    // An absolute path is kept as written, while the relative one above was joined to the start
    // directory.
    EXPECT_EQ(config[4], (DriveMapping{Kind::Fixed, "/disks/hard.img", DriveMapping::Disk::Image}));
    EXPECT_EQ(config[DriveC]->disk, DriveMapping::Disk::Directory);

    // A partition's number comes first, so the path keeps any colon it has.
    config = parseDriveConfig("A=partition:2:disk.img;F=partition:5:/disks/a:b.img", tree.root());
    EXPECT_EQ(config[0], (DriveMapping{Kind::Removable, tree.root() / "disk.img",
                                       DriveMapping::Disk::Image, 2}));
    EXPECT_EQ(config[5],
              (DriveMapping{Kind::Fixed, "/disks/a:b.img", DriveMapping::Disk::Image, 5}));
}

TEST(DriveConfig, ErrorsNameTheEntry) {
    testing::TempTree tree;
    std::string root = tree.root().string();
    struct Case {
        std::string text;
        std::string message;
    };
    // The texts use the existing root where the letter is at fault, so a missing directory cannot
    // be the reason for the refusal. In "D=...;d=..." the second entry is the one quoted.
    const Case cases[] = {
        {"Q", "QUORVEX_DRIVES: \"Q\" is not of the form X=PATH"},
        {"DD=" + root, "\"DD=" + root + "\" is not of the form X=PATH"},
        {"1=" + root, "\"1=" + root + "\" does not name a drive letter A to Y"},
        {"Z=" + root, "\"Z=" + root + "\" maps Z:, which is the system drive"},
        {"D=" + root + ";d=" + root,
         "\"d=" + root + "\" maps a drive letter that is already mapped"},
        {"E=" + root + "/missing",
         "\"E=" + root + "/missing\" names " + root + "/missing, which is not a directory"},
        {"E=", "\"E=\" has no host directory after \"=\""},
        {"E=removable:", "\"E=removable:\" has no host directory after \"=\""},
        {"A=image:", "\"A=image:\" has no image file after \"image:\""},
        {"D=partition:x.img", "has no partition number and \":\" after \"partition:\""},
        {"D=partition:0:x.img", "names partition 0, not one of 1 to 132"},
        {"D=partition:3:", "has no image file after the partition number"},
    };
    for (const Case& c : cases) {
        try {
            parseDriveConfig(c.text, tree.root());
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const DriveConfigError& error) {
            // Searching for a part of the message lets most cases leave out the QUORVEX_DRIVES
            // prefix, which the first one checks.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << error.what() << "\nwanted: " << c.message;
        }
    }
}

// Names ignore case and are kept in capitals, so "path" and "Path" are one variable and three sets
// leave two entries.
TEST(Environment, SetGetAndRemove) {
    Environment environment;
    environment.set("path", "Z:\\");
    environment.set("COMSPEC", "Z:\\COMMAND.COM");
    environment.set("Path", "C:\\;Z:\\");
    EXPECT_EQ(environment.get("PATH"), "C:\\;Z:\\");
    ASSERT_EQ(environment.entries().size(), 2u);
    EXPECT_EQ(environment.entries()[0].first, "PATH");  // keeps its place when changed
    environment.set("PATH", "");
    EXPECT_FALSE(environment.get("path"));
    EXPECT_EQ(environment.entries().size(), 1u);
}

}  // namespace
}  // namespace quorvex::dos
