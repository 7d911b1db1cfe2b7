// The short names of one directory's host names: one each, unique, legal 8.3 in capitals, the
// same whatever order the host reads them in, a legal name keeping itself, kept as new names
// come, and each short name finding its own host name again.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "fuzz_checks.h"
#include "machine/ascii.h"
#include "machine/dos/host/directory_cache.h"
#include "machine/dos/short_names.h"

namespace {

using namespace quorvex::dos;
using quorvex::fuzz::require;

// The names a host directory could hold: no '/', no NUL, no "." or "..", none twice.
std::vector<std::string> hostNamesOf(std::string_view bytes) {
    std::set<std::string> names;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find_first_of(std::string_view("/\0", 2), start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string name(bytes.substr(start, end - start));
        if (!name.empty() && name != "." && name != ".." && name.size() <= 255) names.insert(name);
        start = end + 1;
    }
    return {names.begin(), names.end()};
}

// Host names, sorted, as a directory's names hold them.
struct HeldNames {
    NameList names;
    std::vector<std::uint32_t> order;
    explicit HeldNames(const std::vector<std::string>& sorted) {
        for (const std::string& name : sorted) {
            order.push_back(static_cast<std::uint32_t>(names.size()));
            names.push_back(name);
        }
    }
    SortedHostNames sorted() const { return {names, order}; }
};

std::vector<std::string> shortNamesOf(const ShortNames& assigned, const SortedHostNames& names) {
    std::vector<std::string> all;
    for (std::size_t place = 0; place < names.size(); ++place)
        all.push_back(assigned.shortNames.at(place, names[place]));
    return all;
}

DirectoryNames directoryOf(const std::vector<std::string>& sortedNames) {
    HeldNames held(sortedNames);
    ShortNameTable table;
    ShortNames assigned = table.assign(held.sorted(), [](std::string_view) { return false; });
    DirectoryNames names;
    names.read = std::move(held.names);
    names.byHostName = std::move(held.order);
    names.types.assign(sortedNames.size(), 0);
    names.shortNames = std::move(assigned.shortNames);
    names.byShortName = std::move(assigned.byShortName);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> hostNames =
        hostNamesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> shortNames = assignShortNames(hostNames);
    require(shortNames.size() == hostNames.size(), "one short name for each host name");

    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> claimedByLegal;
    for (std::size_t index = 0; index < hostNames.size(); ++index) {
        const std::string& name = shortNames[index];
        require(isLegalShortName(name) && quorvex::upperCase(name) == name,
                "a short name is legal 8.3");
        require(seen.insert(name).second, "short names are unique");
        // Sorted order: of legal names alike but for case the first keeps itself.
        if (isLegalShortName(hostNames[index]) &&
            claimedByLegal.insert(quorvex::upperCase(hostNames[index])).second)
            require(name == quorvex::upperCase(hostNames[index]), "a legal name keeps itself");
    }

    std::vector<std::string> reversed(hostNames.rbegin(), hostNames.rend());
    std::vector<std::string> reversedShort = assignShortNames(reversed);
    for (std::size_t index = 0; index < hostNames.size(); ++index)
        require(reversedShort[hostNames.size() - 1 - index] == shortNames[index],
                "the host's order changes no short name");

    // Read again with every other name new: the names seen first keep their short names, and
    // the newcomers take names of their own.
    std::vector<std::string> firstRead;
    for (std::size_t index = 0; index < hostNames.size(); index += 2)
        firstRead.push_back(hostNames[index]);
    ShortNameTable table;
    HeldNames firstHeld(firstRead), allHeld(hostNames);
    std::vector<std::string> first =
        shortNamesOf(table.assign(firstHeld.sorted(), [](std::string_view) { return false; }),
                     firstHeld.sorted());
    std::vector<std::string> again = shortNamesOf(
        table.assign(allHeld.sorted(),
                     [&](std::string_view name) {
                         return std::binary_search(firstRead.begin(), firstRead.end(), name);
                     }),
        allHeld.sorted());
    std::unordered_set<std::string> unique(again.begin(), again.end());
    require(unique.size() == hostNames.size(), "short names stay unique as names come");
    for (std::size_t index = 0; index < firstRead.size(); ++index)
        require(again[index * 2] == first[index], "a name keeps its short name for the whole run");

    DirectoryNames directory = directoryOf(hostNames);
    for (std::size_t index = 0; index < hostNames.size(); ++index) {
        require(directory.find(shortNames[index]) == index, "a short name finds its host name");
        require(directory.find(hostNames[index]) == index, "a host name finds itself");
    }
    return 0;
}
