/*
 * Emulates a terminal with libvterm between a host program and the PC text screen. Program bytes
 * go through write into libvterm's cells, and drawInto translates those cells to code page 437 and
 * PC colours. In the other direction libvterm hands its bytes to collectOutput, which appends them
 * to one buffer shared by replies and key sequences. Because keyBytes clears that buffer, replies
 * have to be taken before a key is translated. Rows and columns count from 1 in video memory and
 * from 0 in libvterm.
 */
#include "machine/host/host_terminal.h"

#include <vterm.h>

#include <array>
#include <utility>

#include "machine/pc/code_page_437.h"
#include "machine/pc/keyboard.h"
#include "machine/utf8.h"

namespace quorvex::host {

// libvterm's output callback; `user` is the HostTerminal registered in the constructor, so that
// object must stay at its address (it cannot be copied).
void collectOutput(const char* bytes, std::size_t length, void* user) {
    static_cast<HostTerminal*>(user)->output_.append(bytes, length);
}

namespace {
constexpr std::uint8_t UnknownShape = '?';
constexpr std::uint8_t DefaultColour = 7, DarkGrey = 8;

// The sixteen colours in the order of the terminal's first sixteen indexes (red is 1 there,
// 4 in the PC's palette).
constexpr std::array<std::uint8_t, 8> PcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Index 9, bright red, becomes 8 + 4 = 12. Takes 0 to 15 only: a larger index would read past the
// table.
std::uint8_t pcColourOfIndex(int index) {
    if (index < 8) return PcOfAnsi[static_cast<std::size_t>(index)];
    return static_cast<std::uint8_t>(8 + PcOfAnsi[static_cast<std::size_t>(index - 8)]);
}

// The sixteen colours of the PC's palette, as red, green and blue.
constexpr std::array<std::array<int, 3>, 16> PcPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// The nearest of the sixteen for a colour given as red, green and blue.
std::uint8_t pcColourOfRgb(int red, int green, int blue) {
    std::uint8_t nearest = DefaultColour;
    long best = -1;
    for (std::size_t index = 0; index < PcPalette.size(); ++index) {
        long dr = red - PcPalette[index][0], dg = green - PcPalette[index][1],
             db = blue - PcPalette[index][2];
        long distance = dr * dr + dg * dg + db * db;
        // Squared distance is enough for comparing. The strict test keeps the lower index on a
        // tie: 255, 165, 0 lies 13625 from both colour 6 and colour 12 and gives 6.
        if (best < 0 || distance < best)
            best = distance, nearest = static_cast<std::uint8_t>(index);
    }
    return nearest;
}

std::uint8_t colourOf(const VTermScreen* screen, const VTermScreenCell& cell) {
    // A copy, since the conversion to RGB below rewrites it in place and the cell is const.
    VTermColor colour = cell.fg;
    if (cell.attrs.reverse) return 15;  // no backgrounds here: reverse text stands out bright
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour)) return cell.attrs.bold ? 15 : DefaultColour;
    std::uint8_t result = DefaultColour;
    // Indexes from 16 up have no direct PC colour and go by their RGB value.
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        result = pcColourOfIndex(colour.indexed.idx);
    } else {
        vterm_screen_convert_color_to_rgb(screen, &colour);
        result = pcColourOfRgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
    }
    if (cell.attrs.bold && result < 8) result = static_cast<std::uint8_t>(result + 8);
    // Black text would not show on the black background: dark grey still does.
    return result == 0 ? DarkGrey : result;
}

// Character 0 is a cell nothing was written to. Printable ASCII has the same codes in code page
// 437; others are looked up, and '?' shows where there is none.
std::uint8_t shapeOf(std::uint32_t character) {
    if (character == 0) return ' ';
    if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
    return pc::codePage437Of(static_cast<char32_t>(character)).value_or(UnknownShape);
}

VTermKey functionKey(int number) {
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + number);
}

// The escape sequence that sets a PC colour as the terminal's foreground.
std::string colourSequence(std::uint8_t pcColour) {
    int ansi = 0;
    // Inverts the table: PC colour 12 has low bits 4, found at index 1, so the sequence uses 90 +
    // 1 = 91.
    for (int index = 0; index < 8; ++index)
        if (PcOfAnsi[static_cast<std::size_t>(index)] == (pcColour & 7)) ansi = index;
    return "\x1b[0;" + std::to_string((pcColour >= 8 ? 90 : 30) + ansi) + "m";
}
}  // namespace

HostTerminal::HostTerminal(const pc::VideoMemory& video)
    : rows_(video.rows()), columns_(video.columns()) {
    terminal_ = vterm_new(rows_, columns_);
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    // A full-screen program's own screen goes when it ends, and what was there before shows.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(terminal_, collectOutput, this);
    // The cells already shown stay, so that a program's lines follow the interpreter's.
    std::string start;
    // Outside the sixteen colours, so the first cell sets its colour; later cells do so only on a
    // change.
    std::uint8_t colour = 255;
    for (int row = 1; row <= rows_; ++row) {
        // Each row is addressed explicitly, so filling the last column does not rely on wrapping
        // or scroll the screen.
        start += "\x1b[" + std::to_string(row) + ";1H";
        for (int column = 1; column <= columns_; ++column) {
            pc::Cell cell = video.cell(row, column);
            if (cell.colour != colour) start += colourSequence(colour = cell.colour);
            appendUtf8(start,
                       cell.character == 0 ? U' ' : pc::unicodeOfCodePage437(cell.character));
        }
    }
    // The program starts with default attributes, not the last cell's colour.
    start += "\x1b[0m";
    int cursorRow = video.cursorRow(), cursorColumn = video.cursorColumn();
    if (cursorColumn > columns_) cursorColumn = columns_;  // a pending wrap: stay on the row
    start += "\x1b[" + std::to_string(cursorRow) + ";" + std::to_string(cursorColumn) + "H";
    write(start);
    // Nothing libvterm may have sent during the setup should reach the program as input.
    output_.clear();
}

HostTerminal::~HostTerminal() {
    // Frees the screen too, which belongs to the terminal.
    vterm_free(terminal_);
}

void HostTerminal::write(std::string_view bytes) {
    // The filter remembers its state between calls, so a sequence split over two reads is still
    // limited as one.
    std::string kept = limit_.filter(bytes);
    if (!kept.empty()) vterm_input_write(terminal_, kept.data(), kept.size());
}

void HostTerminal::drawInto(pc::VideoMemory& video) const {
    vterm_screen_flush_damage(screen_);
    for (int row = 1; row <= rows_ && row <= video.rows(); ++row) {
        for (int column = 1; column <= columns_ && column <= video.columns(); ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
            // The right half of a wide character holds no character of its own.
            std::uint32_t character =
                cell.chars[0] == static_cast<std::uint32_t>(-1) ? ' ' : cell.chars[0];
            pc::Cell shown{shapeOf(character), colourOf(screen_, cell)};
            if (video.cell(row, column) != shown) video.setCell(row, column, shown);
        }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &cursor);
    if (video.cursorRow() != cursor.row + 1 || video.cursorColumn() != cursor.col + 1)
        video.setCursor(cursor.row + 1, cursor.col + 1);
}

std::string HostTerminal::keyBytes(std::string_view dosKey) {
    output_.clear();
    if (dosKey.size() == 1) {
        auto code = static_cast<std::uint8_t>(dosKey.front());
        if (code == 8) return "\x7f";  // Backspace, as terminals send it
        if (code < 128) return std::string(dosKey);
        // Code 130, é, becomes the two bytes C3 A9.
        appendUtf8(output_, pc::unicodeOfCodePage437(code));
        return std::exchange(output_, {});
    }
    if (dosKey.size() != 2 || dosKey.front() != '\0') return "";
    auto scanCode = static_cast<std::uint8_t>(dosKey[1]);
    VTermKey key = VTERM_KEY_NONE;
    switch (scanCode) {
        case pc::scan::Up:
            key = VTERM_KEY_UP;
            break;
        case pc::scan::Down:
            key = VTERM_KEY_DOWN;
            break;
        case pc::scan::Left:
            key = VTERM_KEY_LEFT;
            break;
        case pc::scan::Right:
            key = VTERM_KEY_RIGHT;
            break;
        case pc::scan::Home:
            key = VTERM_KEY_HOME;
            break;
        case pc::scan::End:
            key = VTERM_KEY_END;
            break;
        case pc::scan::PageUp:
            key = VTERM_KEY_PAGEUP;
            break;
        case pc::scan::PageDown:
            key = VTERM_KEY_PAGEDOWN;
            break;
        case pc::scan::Insert:
            key = VTERM_KEY_INS;
            break;
        case pc::scan::Delete:
            key = VTERM_KEY_DEL;
            break;
        case 133:
            key = functionKey(11);
            break;  // F11
        case 134:
            key = functionKey(12);
            break;  // F12
        default:
            if (scanCode >= pc::scan::F1 && scanCode <= pc::scan::F10)
                key = functionKey(scanCode - pc::scan::F1 + 1);
    }
    if (key == VTERM_KEY_NONE) return "";
    // libvterm picks the sequence by the modes the program has set and delivers it through
    // collectOutput during this call, so the buffer holds it on return.
    vterm_keyboard_key(terminal_, key, VTERM_MOD_NONE);
    return std::exchange(output_, {});
}

std::string HostTerminal::takeReplies() {
    return std::exchange(output_, {});
}

}  // namespace quorvex::host
