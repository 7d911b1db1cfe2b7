// INT 10h: text modes, the cursor, scrolling, characters with their attributes, the
// teletype and strings, and what a program asks of the adapter.
#include <algorithm>

#include "machine/pc/bios/bios.h"
#include "machine/pc/bios/bios_data_area.h"

namespace quorvex::pc {

namespace {
constexpr std::uint8_t Monochrome = 7;
constexpr std::uint8_t Graphics256 = 0x13;
constexpr std::uint8_t KeepScreen = 0x80;  // a mode set with this bit does not clear
constexpr std::uint8_t VgaColour = 0x08;   // the display combination code

// The machine's mode for a BIOS text mode: 0 and 1 have 40 columns, 2, 3 and 7 have 80.
VideoMode textModeOf(std::uint8_t mode) {
    // Whatever is above 1 gives 80 columns, so setMode tests for 13h before it asks here.
    return mode <= 1 ? VideoMode::Text40x25 : VideoMode::Text80x25;
}

// Row and column from 0, as the BIOS counts, of the video memory's cursor; a cursor waiting
// after the last column stands at the start of the next row.
std::pair<int, int> biosCursor(const VideoMemory& video) {
    // The video memory counts from 1. With 80 columns, its row 5 and column 81 become row 4 and
    // column 80 here, which the wrap below turns into row 5, column 0. On the last row the cursor
    // stays on that row, since nothing scrolls until a character is written.
    int row = video.cursorRow() - 1, column = video.cursorColumn() - 1;
    if (column >= video.columns()) {
        column = 0;
        row = std::min(row + 1, video.rows() - 1);
    }
    return {row, column};
}
}  // namespace

// Only page 0's pair is written, column in the low byte and row in the high one. The position
// comes from the video memory, so moves made by the teletype are seen too.
void Bios::writeCursor() {
    auto [row, column] = biosCursor(host_.video());
    memory_.write8(bda::CursorPositions, static_cast<std::uint8_t>(column));
    memory_.write8(bda::CursorPositions + 1, static_cast<std::uint8_t>(row));
}

// Changes no rows itself: it publishes the geometry in the data area and tells the bus whether the
// mode is monochrome. mode_ and the video memory's mode must be set before the call, as both are
// read here.
void Bios::setRows(int rows) {
    VideoMemory& video = host_.video();
    memory_.write8(bda::VideoMode, mode_);
    memory_.write16(bda::Columns, static_cast<std::uint16_t>(video.columns()));
    // Two bytes a cell: 80 columns by 25 rows give 4000.
    memory_.write16(bda::PageBytes, static_cast<std::uint16_t>(video.columns() * rows * 2));
    memory_.write16(bda::PageStart, 0);
    memory_.write8(bda::ActivePage, 0);
    memory_.write8(bda::LastRow, static_cast<std::uint8_t>(rows - 1));
    memory_.write16(bda::CharacterHeight, rows > 25 ? 8 : 16);
    memory_.write16(bda::CrtcPort, mode_ == Monochrome ? 0x3B4 : 0x3D4);
    if (memory_.read16(bda::CursorShape) == 0) memory_.write16(bda::CursorShape, 0x0607);
    bus_.setMonochrome(mode_ == Monochrome);
}

void Bios::setMode(std::uint8_t mode, bool clear) {
    VideoMemory& video = host_.video();
    // Modes 0-3 and 7 are the text modes, 13h the one of 256 colours.
    if (mode > 3 && mode != Monochrome && mode != Graphics256) return;
    // Set only after the check above, so an unsupported mode leaves everything as it was, and
    // before setRows, which reads it.
    mode_ = mode;
    VideoMode shown = mode == Graphics256 ? VideoMode::Graphics320x200 : textModeOf(mode);
    // Mode 83h while 80x25 text is showing skips this call and leaves the screen alone; coming
    // from 50 rows or from graphics, the switch is made even without a clear.
    if (clear || video.mode() != shown) video.setMode(shown);
    memory_.write16(bda::CursorShape, 0x0607);
    video.setCursorVisible(true);  // a text mode shows its cursor
    setRows(video.rows());
}

void Bios::teletype(std::uint8_t character) {
    Teletype& teletype = host_.teletype();
    // The teletype belongs to the host, so its setting is put back after the write. Keeping
    // attributes makes a character take the colour its cell already has, which writeString relies
    // on.
    bool kept = teletype.keepsAttributes();
    teletype.setKeepsAttributes(true);
    teletype.write(static_cast<char>(character));
    teletype.setKeepsAttributes(kept);
}

void Bios::scroll(const Registers& r, bool up) {
    VideoMemory& video = host_.video();
    int top = r.ch(), left = r.cl();
    int bottom = std::min<int>(r.dh(), video.rows() - 1);
    int right = std::min<int>(r.dl(), video.columns() - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // Zero lines, or more than the window holds, blanks the whole window. Otherwise lines is at
    // least 1, so a source row never equals its target.
    int lines = r.al() == 0 || r.al() > height ? height : r.al();
    Cell blank{' ', r.bh()};
    for (int i = 0; i < height; ++i) {
        // Rows are filled starting from the edge the text moves towards, so each source row is
        // read before it is overwritten. Scrolling rows 0 to 4 up by one copies 1 to 0, then 2 to
        // 1, and at row 4 the source 5 lies outside and gives a blank in BH's colour.
        int row = up ? top + i : bottom - i;
        int from = up ? row + lines : row - lines;
        bool inside = up ? from <= bottom : from >= top;
        for (int column = left; column <= right; ++column)
            video.setCell(row + 1, column + 1, inside ? video.cell(from + 1, column + 1) : blank);
    }
}

void Bios::writeCharacters(const Registers& r, bool withAttribute) {
    VideoMemory& video = host_.video();
    auto [row, column] = biosCursor(video);
    // Repeats AL CX times, running on into the next rows, and stops at the end of the screen
    // instead of scrolling. The cursor itself does not move.
    for (unsigned i = 0; i < r.cx() && row < video.rows(); ++i) {
        Cell cell = video.cell(row + 1, column + 1);
        cell.character = r.al();
        if (withAttribute) cell.colour = r.bl();
        video.setCell(row + 1, column + 1, cell);
        if (++column == video.columns()) {
            column = 0;
            ++row;
        }
    }
}

void Bios::writeString(Registers& r) {
    VideoMemory& video = host_.video();
    // Saved before the string moves the cursor, for the restore at the end.
    auto [savedRow, savedColumn] = biosCursor(video);
    bool attributes = (r.al() & 2) != 0;
    bool moveCursor = (r.al() & 1) != 0;
    int row = std::min<int>(r.dh(), video.rows() - 1),
        column = std::min<int>(r.dl(), video.columns() - 1);
    video.setCursor(row + 1, column + 1);
    std::uint32_t at = AddressSpace::linear(r.es, r.bp());
    for (unsigned i = 0; i < r.cx(); ++i) {
        std::uint8_t character = memory_.read8(at++);
        // CX counts characters, not bytes: with attributes in the string, a CX of 5 reads 10
        // bytes. A control character has its attribute byte too, so it is read before the test
        // below.
        std::uint8_t attribute = attributes ? memory_.read8(at++) : r.bl();
        if (character == '\r' || character == '\n' || character == '\a' || character == '\b') {
            teletype(character);
            continue;
        }
        // Asked anew for each character, because the teletype may have wrapped or scrolled.
        auto [now, across] = biosCursor(video);
        // The colour must be in the cell before the teletype writes the same character, since that
        // write keeps the attribute it finds.
        video.setCell(now + 1, across + 1, Cell{character, attribute});
        teletype(character);  // moves on, wrapping and scrolling as the teletype does
    }
    if (!moveCursor) video.setCursor(savedRow + 1, savedColumn + 1);
}

void Bios::pixel(Registers& r, bool write) {
    VideoMemory& video = host_.video();
    // Outside graphics or the picture nothing happens, and a read leaves AL as it was.
    if (!video.graphics() || r.cx() >= VideoMemory::GraphicsWidth ||
        r.dx() >= VideoMemory::GraphicsHeight)
        return;
    std::uint32_t at = std::uint32_t{r.dx()} * VideoMemory::GraphicsWidth + r.cx();
    if (!write) {
        r.setAl(video.pixel(at));
        return;
    }
    // Bit 7 of the colour mixes it into the pixel, as the adapter's XOR does.
    std::uint8_t colour = (r.al() & 0x80) != 0 ? video.pixel(at) ^ (r.al() & 0x7F) : r.al();
    // A pixel of 05h written with AL 83h becomes 06h, and the same write again brings 05h back. As
    // bit 7 is the flag, a plain write reaches colours 0 to 7Fh only.
    video.setPixel(at, colour);
}

void Bios::palette(Registers& r) {
    VideoMemory& video = host_.video();
    auto three = [&](std::uint32_t at) {
        return vga::DacColour{memory_.read8(at), memory_.read8(at + 1), memory_.read8(at + 2)};
    };
    switch (r.al()) {
        case 0x10:  // one colour: BX the register, DH red, CH green, CL blue
            video.changeDac([&](vga::Dac& dac) {
                dac.setColour(r.bl(), {r.dh(), r.ch(), r.cl()});
            });
            return;
        case 0x12: {  // CX colours from BX, three bytes each from ES:DX
            std::uint32_t at = AddressSpace::linear(r.es, r.dx());
            video.changeDac([&](vga::Dac& dac) {
                // Stops after register 255: BX 250 with CX 10 sets the six from 250 to 255, and a
                // BX of 256 or more sets none.
                for (unsigned i = 0; i < r.cx() && r.bx() + i < 256; ++i)
                    dac.setColour(static_cast<std::uint8_t>(r.bx() + i), three(at + 3 * i));
            });
            return;
        }
        case 0x15: {
            vga::DacColour colour = video.dac().colour(r.bl());
            r.setDh(colour.red);
            r.setCh(colour.green);
            r.setCl(colour.blue);
            return;
        }
        case 0x17: {
            std::uint32_t at = AddressSpace::linear(r.es, r.dx());
            // The reverse of 12h, with the same limit and byte order, so a program can save
            // colours here and load them back.
            for (unsigned i = 0; i < r.cx() && r.bx() + i < 256; ++i) {
                vga::DacColour colour = video.dac().colour(static_cast<std::uint8_t>(r.bx() + i));
                memory_.write8(at + 3 * i, colour.red);
                memory_.write8(at + 3 * i + 1, colour.green);
                memory_.write8(at + 3 * i + 2, colour.blue);
            }
            return;
        }
        default:
            return;
    }
}

void Bios::font(Registers& r) {
    VideoMemory& video = host_.video();
    if (r.al() == 0x30) {  // what the font in force is
        // Height and last row come from what setRows stored; ES:BP is returned as 0:0.
        r.setCx(memory_.read16(bda::CharacterHeight));
        r.setDl(memory_.read8(bda::LastRow));
        r.es = 0;
        r.setBp(0);
        return;
    }
    if (r.al() < 0x10 || r.al() > 0x1F) return;
    // The 8x8 font gives 80-column text 50 rows; the others give 25.
    bool small = (r.al() & 0x0F) == 0x02 && video.columns() == 80;
    // Carried across the mode change, so a cursor the program hid stays hidden.
    bool cursorShown = video.cursorVisible();
    // mode_ does not change: AL 12h in mode 3 gives 50 rows, a last row of 49 and a height of 8,
    // while function 0Fh still answers 3.
    video.setMode(small ? VideoMode::Text80x50 : textModeOf(mode_));
    video.setCursorVisible(cursorShown);
    setRows(video.rows());
}

void Bios::video(Registers& r) {
    VideoMemory& video = host_.video();
    switch (r.ah()) {
        case 0x00:
            // AL 83h asks for mode 3 without clearing; the flag is taken off, so mode_ never holds
            // it.
            setMode(r.al() & ~KeepScreen, (r.al() & KeepScreen) == 0);
            return;
        case 0x01:
            memory_.write16(bda::CursorShape, r.cx());
            // Bit 5 of CH hides the cursor. The shape is stored with that bit, so function 3
            // returns CX just as it was set.
            video.setCursorVisible((r.ch() & 0x20) == 0);
            return;
        case 0x02: {
            if (r.bh() != 0) return;  // only page 0 is shown
            // A position past the edge is held to the last row or column, so the cursor stays on
            // the screen.
            int row = std::min<int>(r.dh(), video.rows() - 1);
            int column = std::min<int>(r.dl(), video.columns() - 1);
            video.setCursor(row + 1, column + 1);
            return;
        }
        case 0x03: {
            auto [row, column] = biosCursor(video);
            r.setDh(static_cast<std::uint8_t>(row));
            r.setDl(static_cast<std::uint8_t>(column));
            r.setCx(memory_.read16(bda::CursorShape));
            return;
        }
        case 0x05:
            return;  // one page
        case 0x06:
        case 0x07:
            scroll(r, r.ah() == 0x06);
            return;
        case 0x08: {
            auto [row, column] = biosCursor(video);
            Cell cell = video.cell(row + 1, column + 1);
            r.setAl(cell.character);
            r.setAh(cell.colour);
            return;
        }
        case 0x09:
        case 0x0A:
            writeCharacters(r, r.ah() == 0x09);
            return;
        case 0x0C:
        case 0x0D:
            pixel(r, r.ah() == 0x0C);
            return;
        case 0x0E:
            teletype(r.al());
            return;
        case 0x0F:
            r.setAl(mode_);
            r.setAh(static_cast<std::uint8_t>(video.columns()));
            r.setBh(0);
            return;
        case 0x10:
            palette(r);
            return;
        case 0x11:
            font(r);
            return;
        case 0x12:
            if (r.bl() == 0x10) {  // a colour adapter with 256 KiB
                r.setBh(0);
                r.setBl(3);
                r.setCx(0x0009);
            }
            return;
        case 0x13:
            writeString(r);
            return;
        case 0x1A:
            if (r.al() == 0x00) {
                // AL returned as 1Ah is how a program learns that the function exists.
                r.setAl(0x1A);
                r.setBl(VgaColour);
                r.setBh(0);
            }
            return;
        default:
            return;
    }
}

}  // namespace quorvex::pc
