#pragma once
// A Dos over real temporary trees: C: and D: fixed, A: removable (no disk until its directory
// appears), Z: the system drive. Its host calls fail where a test asks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "machine/dos/dos.h"
#include "support/failure_of.h"
#include "support/fault_host_calls.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

inline constexpr int DriveD = 3;

class DosFixture : public ::testing::Test {
  protected:
    DosFixture() {
        dos::DriveConfig config = dos::defaultDriveConfig(tree.root());
        config[DriveD] = dos::DriveMapping{dos::DriveMapping::Kind::Fixed, other.root()};
        config[dos::DriveA] =
            dos::DriveMapping{dos::DriveMapping::Kind::Removable, other.root() / "floppy"};
        machineDos = std::make_unique<dos::Dos>(
            config, std::vector<std::string>{"COMMAND.COM", "PKZIP.EXE", "LIST.COM"}, host);
        machineDos->setCurrentDrive(dos::DriveC);
    }

    dos::Dos& dos() { return *machineDos; }

    // The short names of a listing, in its order.
    std::vector<std::string> names(std::string_view directory) {
        std::vector<std::string> result;
        for (const auto& entry : dos().listDirectory(directory)) result.push_back(entry.name);
        return result;
    }

    FaultHostCalls host;  // every host call the Dos makes, to fail where a test says
    TempTree tree;        // behind C:
    TempTree other;       // behind D:; its "floppy" directory is the disk in A:
    std::unique_ptr<dos::Dos> machineDos;
};

}  // namespace quorvex::testing
