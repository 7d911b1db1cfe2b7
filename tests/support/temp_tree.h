#pragma once
// A real temporary directory tree for a test, removed afterwards.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace quorvex::testing {

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Creates the parent directories too. Returns the full host path.
    std::filesystem::path file(std::string_view relative, std::string_view content = "");
    std::filesystem::path directory(std::string_view relative);

  private:
    std::filesystem::path root_;
};

// Every byte of a host file; empty when it cannot be read.
std::string hostBytes(const std::filesystem::path& path);
// The names in a host directory, hidden ones too, sorted; none when it is not a directory.
std::set<std::string> namesIn(const std::filesystem::path& directory);

}  // namespace quorvex::testing
