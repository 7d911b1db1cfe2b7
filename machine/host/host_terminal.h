#pragma once
// The terminal a host program runs in: a libvterm screen of the text mode's size, started
// from the cells already on the machine's screen, whose cells are drawn back into the video
// memory in code page 437 and the sixteen colours; keys of the machine's keyboard become the
// bytes a terminal sends.
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/host/parameter_limit.h"
#include "machine/pc/video.h"

struct VTerm;
struct VTermScreen;

namespace quorvex::host {

class HostTerminal {
  public:
    // Takes the size, the cells and the cursor of the screen in force.
    explicit HostTerminal(const pc::VideoMemory& video);
    ~HostTerminal();
    HostTerminal(const HostTerminal&) = delete;
    HostTerminal& operator=(const HostTerminal&) = delete;

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // What the program wrote.
    void write(std::string_view bytes);
    // The terminal's cells and cursor into the video memory (only the cells that differ).
    void drawInto(pc::VideoMemory& video) const;
    // The bytes a terminal sends for a DOS key (one character, or code 0 and a scan code);
    // empty for a key it has none for.
    std::string keyBytes(std::string_view dosKey);
    // Answers the terminal owes the program (cursor reports and the like), taken once.
    std::string takeReplies();

  private:
    friend void collectOutput(const char* bytes, std::size_t length, void* user);

    VTerm* terminal_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_ = 25;
    int columns_ = 80;
    std::string output_;    // bytes the terminal sends to the program
    ParameterLimit limit_;  // what the program writes, before libvterm reads it
};

}  // namespace quorvex::host
