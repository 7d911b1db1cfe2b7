#pragma once
// Text the DOS way: only the ASCII letters have a case, and blanks are spaces and tabs.
#include <string>
#include <string_view>

namespace quorvex {

constexpr char asciiUpper(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                                : character;
}

constexpr char asciiLower(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : character;
}

inline std::string upperCase(std::string_view text) {
    std::string result(text);
    for (char& character : result) character = asciiUpper(character);
    return result;
}

inline std::string lowerCase(std::string_view text) {
    std::string result(text);
    for (char& character : result) character = asciiLower(character);
    return result;
}

inline bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (asciiUpper(left[index]) != asciiUpper(right[index])) return false;
    return true;
}

constexpr bool isControl(char character) {
    auto code = static_cast<unsigned char>(character);
    return code < 32 || code == 127;
}

// A name from the host or from an archive as it may be written to the screen: each control
// character, which the teletype would act on (a line break, a bell, a backspace), shows as '?'.
inline std::string shownName(std::string_view name) {
    std::string result(name);
    for (char& character : result)
        if (isControl(character)) character = '?';
    return result;
}

constexpr bool isBlank(char character) {
    return character == ' ' || character == '\t';
}

// The text without the blanks at either end.
inline std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace quorvex
