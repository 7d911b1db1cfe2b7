/*
 * Turns typed text into the padded FCB form, and converts between that form and "NAME.EXT". The
 * parser moves one index through the text, past blanks, a separator, a drive, the name and the
 * extension, and takeField advances it for the last two. The conversions at the end expect names
 * already in their short form and change no letters.
 */
#include "machine/dos/kernel/fcb_name.h"

#include "machine/ascii.h"

namespace quorvex::dos::kernel {

namespace {

bool isLetter(char character) {
    return asciiUpper(character) >= 'A' && asciiUpper(character) <= 'Z';
}

bool isBlank(char character) {
    return character == ' ' || character == '\t';
}

bool isSeparator(char character) {
    return std::string_view(":.;,=+").find(character) != std::string_view::npos;
}

// A character that ends a name's field.
bool endsField(char character) {
    // Compared as unsigned, because a character from 80h up would be negative where char is signed
    // and would end the field like a control character.
    return static_cast<unsigned char>(character) <= ' ' ||
           std::string_view("\"./[]:|<>+=;,").find(character) != std::string_view::npos;
}

// Fills `field` from the text at `at`: "*" fills the rest with "?". Returns whether any
// character was given.
bool takeField(std::string_view text, std::size_t& at, char* field, std::size_t width,
               bool& wildcards) {
    std::size_t start = at;
    std::size_t filled = 0;
    while (at < text.size() && !endsField(text[at])) {
        char character = asciiUpper(text[at++]);
        if (character == '*') {
            while (filled < width) field[filled++] = '?';
            wildcards = true;
            continue;
        }
        if (character == '?') wildcards = true;
        // Characters past the width are consumed without being stored, so "LONGFILENAME" gives
        // "LONGFILE" and the parse goes on after the whole word.
        if (filled < width) field[filled++] = character;
    }
    while (filled < width) field[filled++] = ' ';
    return at != start;
}

}  // namespace

FcbParse parseFcbName(std::string_view text, std::uint8_t flags, const FcbName& before,
                      const std::function<bool(int)>& driveExists) {
    FcbParse parse;
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    // One separator at most is skipped, with the blanks after it; a second one ends the name's
    // field at once and leaves it empty.
    if ((flags & 1) && at < text.size() && isSeparator(text[at])) {
        ++at;
        while (at < text.size() && isBlank(text[at])) ++at;
    }
    // What holds when no drive is typed; a letter with a colon replaces it in either case.
    parse.result.drive = (flags & 2) ? before.drive : 0;
    if (at + 1 < text.size() && text[at + 1] == ':' && isLetter(text[at])) {
        int drive = asciiUpper(text[at]) - 'A';
        parse.result.drive = static_cast<std::uint8_t>(drive + 1);
        // A missing drive is only flagged. Its number is stored and the parse goes on, so the
        // caller still gets the name and the length consumed.
        parse.invalidDrive = !driveExists(drive);
        at += 2;
    }
    std::string name(8, ' ');
    std::string extension(3, ' ');
    bool named = takeField(text, at, name.data(), 8, parse.wildcards);
    bool extended = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        extended = takeField(text, at, extension.data(), 3, parse.wildcards);
    }
    // `before.name` must hold its eleven characters: substr throws when it starts past the end of
    // a shorter string.
    if (!named && (flags & 4)) name = before.name.substr(0, 8);
    if (!extended && (flags & 8)) extension = before.name.substr(8, 3);
    parse.result.name = name + extension;
    // Counts the skipped blanks, separator and drive too, so the caller can go on in the text from
    // here.
    parse.consumed = at;
    return parse;
}

// "README  TXT" becomes "README.TXT", and a blank extension leaves no dot. The argument needs at
// least eight characters, or the second substr throws.
std::string fcbFileName(std::string_view elevenCharacters) {
    std::string_view base = elevenCharacters.substr(0, 8);
    std::string_view extension = elevenCharacters.substr(8, 3);
    while (base.ends_with(' ')) base.remove_suffix(1);
    while (extension.ends_with(' ')) extension.remove_suffix(1);
    std::string name(base);
    if (!extension.empty()) name += "." + std::string(extension);
    return name;
}

std::string fcbNameOf(std::string_view shortName) {
    std::string result(11, ' ');
    // Taken apart first, since the search for a dot below would find an empty base in both.
    if (shortName == "." || shortName == "..") {
        result.replace(0, shortName.size(), shortName);
        return result;
    }
    std::size_t dot = shortName.find('.');
    std::string_view base = shortName.substr(0, dot);
    // As many characters are put in as are replaced, so the result keeps its length of eleven.
    result.replace(0, std::min<std::size_t>(base.size(), 8), base.substr(0, 8));
    if (dot != std::string_view::npos) {
        std::string_view extension = shortName.substr(dot + 1, 3);
        result.replace(8, extension.size(), extension);
    }
    return result;
}

}  // namespace quorvex::dos::kernel
