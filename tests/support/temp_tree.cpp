/*
 * Builds real files and directories under a freshly made root and reads host files and directories
 * back for comparison. The constructor makes the root, the helpers create entries below it and
 * return their full paths, and the destructor restores permissions before it removes the tree. The
 * two free functions work on a path of the host and need no tree.
 */
#include "support/temp_tree.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace quorvex::testing {

TempTree::TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvex-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    // Tests make entries unreadable on purpose: give everything back its permissions first.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // chmod follows a symbolic link and would change its target, perhaps outside the tree. A
        // directory gets its permissions here before the increment tries to enter it.
        if (!it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    }
    chmod(root_.c_str(), 0700);
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempTree::file(std::string_view relative, std::string_view content) {
    auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::filesystem::path TempTree::directory(std::string_view relative) {
    auto path = root_ / relative;
    std::filesystem::create_directories(path);
    return path;
}

std::string hostBytes(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream bytes;
    bytes << input.rdbuf();
    return bytes.str();
}

std::set<std::string> namesIn(const std::filesystem::path& directory) {
    std::set<std::string> names;
    if (!std::filesystem::is_directory(directory)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace quorvex::testing
