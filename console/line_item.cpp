/*
 * Turns one typed line into a text or a number, or refuses it with an empty optional. Both public
 * readers go through readItem, which finds the item and notes whether it was quoted; the number
 * reader then checks the spelling itself before from_chars converts it. Nothing is kept between
 * calls.
 */
#include "console/line_item.h"

#include <cctype>
#include <charconv>

namespace quorvex {

namespace {
struct Item {
    std::string text;  // the item's characters
    bool quoted;       // it stood between double quotes
};

bool onlyBlanks(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::optional<Item> readItem(std::string_view line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return Item{"", false};
    std::string_view rest = line.substr(start);
    if (rest.front() == '"') {
        std::size_t close = rest.find('"', 1);
        // With no closing quote the item is everything after the opening one, trailing blanks
        // included.
        if (close == std::string_view::npos) return Item{std::string(rest.substr(1)), true};
        if (!onlyBlanks(rest.substr(close + 1))) return std::nullopt;
        return Item{std::string(rest.substr(1, close - 1)), true};
    }
    // A comma anywhere in an unquoted item refuses the whole line, so "A,B" is not read as "A".
    std::size_t comma = rest.find(',');
    if (comma != std::string_view::npos) return std::nullopt;
    std::string text(rest);
    text.erase(text.find_last_not_of(' ') + 1);
    return Item{text, false};
}

// Optional sign, digits with at most one decimal point, optional exponent.
bool isDecimalNumber(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        unsigned char character = static_cast<unsigned char>(text[at]);
        if (std::isdigit(character)) {
            ++digits;
        } else if (character == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." alone does not.
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponentDigits = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return at == text.size();
}
}  // namespace

std::optional<std::string> readTextItem(std::string_view line) {
    std::optional<Item> item = readItem(line);
    if (!item) return std::nullopt;
    return item->text;
}

std::optional<double> readNumberItem(std::string_view line) {
    std::optional<Item> item = readItem(line);
    if (!item || item->quoted) return std::nullopt;
    if (item->text.empty()) return 0.0;
    std::string_view text = item->text;
    // This check comes first because from_chars would also take words such as "inf" and "nan".
    if (!isDecimalNumber(text)) return std::nullopt;
    // from_chars accepts a leading minus but no plus.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A well-formed number too large for a double, such as 1E999, is refused here.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace quorvex
