#pragma once
// How the archivers write: to standard output (the BIOS teletype unless redirected), lines
// ended CR LF, the front end shown now and then while a long run goes on.
#include <string>
#include <string_view>

namespace quorvex::dos {
class Process;
}

namespace quorvex::archive {

class ScreenLines {
  public:
    explicit ScreenLines(dos::Process& process) : process_(process) {}
    void write(std::string_view text);
    void line(std::string_view text) {
        write(text);
        write("\r\n");
    }
    // Lets the front end show the screen and take input during a long silent stretch; throws
    // Interrupted after Ctrl+C, and FrontendClosed.
    void keepAlive();
    dos::Process& process() { return process_; }

  private:
    dos::Process& process_;
};

// A name (UTF-8, as host names and libzip's are) in the screen's code page 437; control
// characters (a name from an archive may hold any) and what the code page lacks become "?".
std::string printable(std::string_view name);
// "name" padded with blanks to `width` characters.
std::string padded(std::string_view text, std::size_t width);
// The text as a whole number, right-aligned in `width` columns.
std::string rightAligned(std::uint64_t number, std::size_t width);

}  // namespace quorvex::archive
