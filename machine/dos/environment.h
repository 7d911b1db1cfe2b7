#pragma once
// The DOS environment: NAME=value pairs, names in capitals, in the order they were set.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex::dos {

class Environment {
  public:
    std::optional<std::string> get(std::string_view name) const;
    // An empty value removes the variable, as SET NAME= does.
    void set(std::string_view name, std::string_view value);
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace quorvex::dos
