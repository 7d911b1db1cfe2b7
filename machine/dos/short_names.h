#pragma once
// Unique 8.3 names in capitals for the host names of one directory.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvex::dos {

// A legal 8.3 name apart from case ("readme.txt" yes, "my file.txt" no).
bool isLegalShortName(std::string_view hostName);

// The short name of each host name, in the same order. Names are assigned in sorted order of
// the host names, so the result does not depend on the order the host reads a directory in:
// legal names keep themselves (in capitals) unless taken; the rest get base~N.EXT.
std::vector<std::string> assignShortNames(const std::vector<std::string>& hostNames);

struct ShortNames {
    std::vector<std::string> shortNames;     // of each host name, in the same order
    std::vector<std::uint32_t> byShortName;  // the host names' indices in short-name order
};

// One directory's short names for the whole run, so a short name on the screen always means
// the host file it meant when it was drawn: a name keeps the short name it was first given;
// a new name takes the next free number; a name that is gone frees nothing. Only the names
// that are not themselves in capitals are remembered.
class ShortNameTable {
  public:
    // `hostNames` sorted, each once. `seenBefore` tells a name an earlier read showed: of two
    // names alike but for case, the one seen before keeps the plain short name.
    ShortNames assign(const std::vector<std::string>& hostNames,
                      const std::function<bool(std::string_view)>& seenBefore);
    // The short name of one host name new to the directory, whose short names in use now
    // `inUse` tells: what it was given before, else itself in capitals when legal and free,
    // else the next free base~N.EXT.
    std::string giveOne(const std::string& hostName,
                        const std::function<bool(const std::string&)>& inUse);
    // Whether it remembers nothing: every name so far kept itself.
    bool empty() const { return given_.empty(); }

  private:
    std::unordered_map<std::string, std::string> given_;    // host name -> generated short name
    std::unordered_set<std::string> taken_;                 // every short name in given_
    std::unordered_map<std::string, unsigned> nextNumber_;  // the next number of each stem
};

}  // namespace quorvex::dos
