#pragma once
// Unique 8.3 names in capitals for the host names of one directory.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "machine/dos/name_list.h"

namespace quorvex::dos {

// A legal 8.3 name apart from case ("readme.txt" yes, "my file.txt" no); beyond ASCII only the
// code page's capitals, whose case a short name keeps ("CAFÉ.TXT" yes, "café.txt" no).
bool isLegalShortName(std::string_view hostName);

// The short name of each host name, in the same order. Names are assigned in sorted order of
// the host names, so the result does not depend on the order the host reads a directory in:
// legal names keep themselves (in capitals) unless taken; the rest get base~N.EXT.
std::vector<std::string> assignShortNames(const std::vector<std::string>& hostNames);

// Host names in host-name order, each once: `names` as read, `order` their indices sorted.
struct SortedHostNames {
    const NameList& names;
    const std::vector<std::uint32_t>& order;
    std::size_t size() const { return order.size(); }
    std::string_view operator[](std::size_t place) const { return names[order[place]]; }
};

// The short names of a directory's names, by the names' places in host-name order. Most names
// keep themselves, in capitals: those hold nothing here, only the others' short names are held.
class ShortNameList {
  public:
    ShortNameList() = default;
    explicit ShortNameList(std::size_t count) : kinds_(count, Kind::None) {}
    std::size_t size() const { return kinds_.size(); }
    // The short name at `place`, whose host name is `hostName`; empty while it has none.
    std::string at(std::size_t place, std::string_view hostName) const;
    // The short name at `place` against `wanted`, as strings compare: below 0, 0 or above.
    int compare(std::size_t place, std::string_view hostName, std::string_view wanted) const;
    // Two places' short names against each other.
    int compare(std::size_t left, std::string_view leftHost, std::size_t right,
                std::string_view rightHost) const;
    bool has(std::size_t place) const { return kinds_[place] != Kind::None; }
    void keepOwn(std::size_t place);  // the host name in capitals
    void give(std::size_t place, std::string shortName);
    void clear(std::size_t place);
    std::size_t bytes() const;  // roughly the memory held

  private:
    enum class Kind : unsigned char { Own, Other, None };
    static constexpr std::uint32_t NoOther = UINT32_MAX;
    // The short name given to a place not its own, as it is held: nothing is made.
    std::string_view other(std::size_t place) const { return others_[otherAt_[place]]; }
    std::vector<Kind> kinds_;
    // Of each place, where its given short name is in others_; made with the first one given.
    std::vector<std::uint32_t> otherAt_;
    NameList others_;  // the short names given, end to end
};

struct ShortNames {
    ShortNameList shortNames;                // by place in host-name order
    std::vector<std::uint32_t> byShortName;  // the places in short-name order
};

// One directory's short names for the whole run, so a short name on the screen always means
// the host file it meant when it was drawn: a name keeps the short name it was first given;
// a new name takes the next free number; a name that is gone frees nothing. Only the names
// that are not themselves in capitals are remembered.
class ShortNameTable {
  public:
    // `seenBefore` tells a name an earlier read showed: of two names alike but for case, the
    // one seen before keeps the plain short name.
    ShortNames assign(const SortedHostNames& hostNames,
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
