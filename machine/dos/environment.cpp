/*
 * Keeps the variables in a plain vector searched from the front. Both get and set capitalise the
 * name first, so Path and PATH are one variable, and set looks for the name before appending, so
 * each name is held once.
 */
#include "machine/dos/environment.h"

#include <algorithm>

namespace quorvex::dos {

namespace {
std::string upperName(std::string_view name) {
    std::string result(name);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return result;
}
}  // namespace

std::optional<std::string> Environment::get(std::string_view name) const {
    std::string wanted = upperName(name);
    for (const auto& [key, value] : entries_)
        if (key == wanted) return value;
    return std::nullopt;
}

void Environment::set(std::string_view name, std::string_view value) {
    std::string key = upperName(name);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const auto& entry) { return entry.first == key; });
    if (value.empty()) {
        if (found != entries_.end()) entries_.erase(found);
        return;
    }
    // Overwritten in place: a changed variable keeps its position, while one removed and set again
    // goes to the end.
    if (found != entries_.end()) {
        found->second = std::string(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::string(value));
}

}  // namespace quorvex::dos
