#pragma once
// The archivers on a real tree as drive C:, run through the interpreter as the shell runs
// them, beside the host's own zip and unzip.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "interpreter/interpreter_fixture.h"
#include "support/host_run.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

// Name and size of every entry `unzip -l` lists.
inline std::map<std::string, std::uint64_t> unzipListing(const std::filesystem::path& archive) {
    std::map<std::string, std::uint64_t> entries;
    std::istringstream lines(
        hostRun(archive.parent_path(), "unzip -l '" + archive.string() + "'").output);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("---------", 0) == 0) {
            if (inTable) break;
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        std::istringstream fields(line);
        std::uint64_t size = 0;
        std::string date, time, name;
        fields >> size >> date >> time;
        std::getline(fields >> std::ws, name);
        entries[name] = size;
    }
    return entries;
}

// Name and size of every file below `root`, "/" between names.
inline std::map<std::string, std::uint64_t> treeFiles(const std::filesystem::path& root) {
    std::map<std::string, std::uint64_t> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).generic_string()] =
                entry.file_size();
    return files;
}

class ArchiveTest : public InterpreterTest {
  protected:
    // Runs a line with C:\ current, or the directory given.
    void runIn(std::string_view directory, std::string_view line) {
        run(std::string("CD ") + std::string(directory));
        run(line);
    }
};

}  // namespace quorvex::testing
