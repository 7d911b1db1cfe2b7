#pragma once
// What a DIR command line asks for: the switches and the one path or pattern.
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/dos.h"

namespace quorvex::interpreter {

enum class ListingStyle { Detail, Wide, Bare };
enum class Recursion { ThisDirectory, Subdirectories };
enum class Paging { Continuous, PauseEachScreen };

// Which entries /A lets through. Without /A hidden and system entries are left out.
struct AttributeFilter {
    enum class Rule { Visible, All, Selected };
    Rule rule = Rule::Visible;  // Selected: `required` and `excluded` decide
    unsigned required = 0;      // DOS attribute bits every entry must have
    unsigned excluded = 0;      // DOS attribute bits no entry may have
};

bool passes(const AttributeFilter& filter, const dos::Attributes& attributes);

struct SortKey {
    enum class Field { Name, Extension, Size, Date, DirectoriesFirst };
    Field field = Field::Name;  // what is compared
    bool reversed = false;      // "-" before the letter
};

struct DirOptions {
    ListingStyle style = ListingStyle::Detail;       // /W wide, /B bare (bare wins)
    Recursion recursion = Recursion::ThisDirectory;  // /S
    Paging paging = Paging::Continuous;              // /P
    AttributeFilter attributes;                      // /A
    std::vector<SortKey> order;                      // /O; empty keeps the directory's own order
    bool lowerCase = false;                          // /L: names in small letters
    std::string target;  // the path or pattern; empty: the current directory
};

struct DirParse {
    DirOptions options;  // valid when `error` is empty
    std::string error;   // the message to print, e.g. "Invalid switch - /Q"
};

DirParse parseDirArguments(const std::vector<std::string>& words);

// Orders entries by `order`; "." and ".." stay first whatever the order.
void sortEntries(std::vector<const dos::DirectoryEntry*>& entries,
                 const std::vector<SortKey>& order);

}  // namespace quorvex::interpreter
