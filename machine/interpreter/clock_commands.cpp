// DATE and TIME: the host's date and time of day. The machine's clock is the host's, so a new
// date or time typed is checked and then left unset, as the message says.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "machine/ascii.h"
#include "machine/dos/process.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/session.h"
#include "machine/interpreter/text_input.h"

namespace quorvex::interpreter {

namespace {
// In the order of tm_wday, which counts from Sunday as 0.
constexpr const char* DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string todayText() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    std::snprintf(text, sizeof text, "%s %02d-%02d-%04d", DayNames[local.tm_wday % 7],
                  local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return text;
}

std::string timeText(double secondsSinceMidnight) {
    // Cut down to whole hundredths before it is split, so no field can round up to 60. For 48600.5
    // seconds this is 4860050, which gives hour 13, minute 30, second 0 and hundredth 50, shown as
    // " 1:30:00.50p".
    long hundredths = static_cast<long>(secondsSinceMidnight * 100);
    int hour = static_cast<int>(hundredths / 360000);
    int minute = static_cast<int>(hundredths / 6000 % 60);
    int second = static_cast<int>(hundredths / 100 % 60);
    int hundredth = static_cast<int>(hundredths % 100);
    // Hours 0 and 12 both show as 12; the letter after the time tells midnight (a) from noon (p).
    int shownHour = hour % 12 == 0 ? 12 : hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%2d:%02d:%02d.%02d%c", shownHour, minute, second, hundredth,
                  hour < 12 ? 'a' : 'p');
    return text;
}

// Up to `count` numbers separated by one of `separators`; none when anything else is there.
std::optional<std::vector<int>> numbers(std::string_view text, std::string_view separators,
                                        std::size_t count) {
    // Empty text gives an empty list, not nullopt, so callers must check the size as well.
    std::vector<int> result;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = at;
        int value = 0;
        // Stops at four digits, so the value cannot overflow; a fifth digit is then met where a
        // separator must stand, and the text is refused.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 4)
            value = value * 10 + (text[at++] - '0');
        if (at == start || result.size() == count) return std::nullopt;
        result.push_back(value);
        if (at == text.size()) break;
        if (separators.find(text[at]) == std::string_view::npos) return std::nullopt;
        ++at;
        // A separator must have a number after it: "12-" is refused.
        if (at == text.size()) return std::nullopt;
    }
    return result;
}

bool validDate(std::string_view text) {
    auto parts = numbers(text, "-/.", 3);
    if (!parts || parts->size() != 3) return false;
    int month = (*parts)[0], day = (*parts)[1], year = (*parts)[2];
    // Two-digit years run from 1980 to 2079: 80 means 1980 and 79 means 2079.
    if (year < 100) year += year < 80 ? 2000 : 1900;
    // The month is checked here before it indexes the table of days below.
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
    constexpr int Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // The table allows February 29 days, and the leap test then takes the last one away in common
    // years: 02-29-2023 fails, 02-29-2024 passes.
    return day <= Days[month - 1] && (month != 2 || day <= 28 || leap);
}

// Minutes, seconds and hundredths may be left out, so "7" and "3:15p" are both valid. The half-day
// letter is taken off first because numbers() accepts nothing but digits and separators.
bool validTime(std::string_view text) {
    std::string upper = upperCase(trimmed(text));
    std::optional<char> half;
    if (!upper.empty() && (upper.back() == 'A' || upper.back() == 'P')) {
        half = upper.back();
        upper.pop_back();
    }
    auto parts = numbers(upper, ":.", 4);
    if (!parts || parts->empty()) return false;
    int hour = (*parts)[0];
    int limits[] = {half ? 12 : 23, 59, 59, 99};
    for (std::size_t index = 0; index < parts->size(); ++index)
        if ((*parts)[index] > limits[index]) return false;
    // The twelve-hour form has no hour 0: "0:30" is accepted, "0:30a" is not.
    return !half || hour >= 1;
}

// A new value given or asked for: Enter alone keeps the clock; a valid one is told it is not
// set, an invalid one asked for again.
void takeNewValue(Session& session, std::string given, const std::string& question,
                  bool (*valid)(std::string_view), const char* invalid) {
    TextInput input(session.process);
    for (;;) {
        if (given.empty()) {
            session.screen.write(question);
            std::optional<TextLine> line = input.next();
            // No line to read ends the command, just as an empty one does; otherwise the loop
            // would go on asking.
            if (!line) return;
            given = trimmed(line->text);
            if (given.empty()) return;
        }
        if (valid(given)) {
            say(session, "The machine's clock is the host's: it is not changed");
            return;
        }
        complain(session, invalid);
        // Emptying the value makes the next round ask, so a bad argument from the command line
        // leads to the same question as a bad typed answer.
        given.clear();
    }
}
}  // namespace

void runDate(Session& session, std::string_view arguments) {
    std::string given = trimmed(arguments);
    if (given.empty()) say(session, "Current date is " + todayText());
    takeNewValue(session, given, "Enter new date (mm-dd-yy): ", validDate, "Invalid date");
}

void runTime(Session& session, std::string_view arguments) {
    std::string given = trimmed(arguments);
    if (given.empty())
        say(session, "Current time is " + timeText(session.process.clock().secondsSinceMidnight()));
    takeNewValue(session, given, "Enter new time: ", validTime, "Invalid time");
}

}  // namespace quorvex::interpreter
