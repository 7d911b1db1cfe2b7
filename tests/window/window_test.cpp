// The window front end under SDL's offscreen video driver: what it draws, what a click at a
// real pixel means to the mouse driver, keys, close, and the whole program's screens.
#include <SDL.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shell.h"
#include "frontends/window/vga_palette.h"
#include "frontends/window/window_frontend.h"
#include "frontends/window/window_signals.h"
#include "input/click_wait.h"
#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "png_file.h"
#include "shell/run_program.h"
#include "support/screen_text.h"
#include "support/square_wave.h"
#include "support/temp_tree.h"

namespace quorvex {
namespace {

using window::Frame;
using window::Viewport;

// Sets up the environment that each test's WindowFrontend is built in. SDL reads SDL_VIDEODRIVER
// when its video part starts, so the variable has to be set before a test body makes its window.
// The last argument, 1, replaces a value already in the environment, and setting it per test also
// brings it back after the test that removes it.
class OffscreenWindow : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
};

// The window pixel at the middle of a mode pixel.
std::pair<int, int> windowPixelOf(const Viewport& view, int x, int y) {
    // The added half scale aims at the centre of the scale-by-scale block that one mode pixel
    // covers, away from its edges. With the view at 0,0 and scale 3, mode pixel 100,168 gives
    // 301,505; at scale 1 the half is 0.
    return {view.x + x * view.scale + view.scale / 2, view.y + y * view.scale + view.scale / 2};
}

// Queues one press or release at a window position, not a mode position. The state is derived from
// the type so the two can't disagree. The ASSERT leaves only this helper, so a failed push marks
// the test failed but the caller runs on. Pushing an event does not change what SDL_GetMouseState
// reports.
void pushButton(std::uint32_t type, std::uint8_t button, std::pair<int, int> at) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = at.first;
    event.button.y = at.second;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Both halves are in the queue before anything reads them, so code that blocks waiting for a click
// finds its release there as well.
void pushClick(const Viewport& view, int x, int y) {
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, windowPixelOf(view, x, y));
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, windowPixelOf(view, x, y));
}

// Queues the key press alone. On a real keyboard SDL follows a printable key with a text event; a
// test that wants it calls pushText afterwards.
void pushKey(SDL_Keycode key, std::uint16_t modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The text is UTF-8 and is copied into the event's fixed array. SDL_strlcpy cuts what doesn't fit
// and still ends it with a zero, so keep the strings short.
void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The window id stays 0 here, as in the other push helpers, so these events name no particular
// window.
void pushWindowEvent(std::uint8_t windowEvent) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushType(std::uint32_t type) {
    SDL_Event event{};
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Every pixel of the cell in the window is the cell's glyph in its colour on black.
void expectCellShown(WindowFrontend& window, const Frame& shown, const pc::VideoMemory& video,
                     int row, int column) {
    // The viewport is the window's present one, while the pixels come from the frame handed in.
    // Both must belong to the same present, or the coordinates point into another layout.
    Viewport view = window.viewport();
    int height = window::screenOf(video.mode()).cellHeight;
    int width = window::screenOf(video.mode()).cellWidth;  // 16 in the 40-column modes
    pc::Cell cell = video.cell(row, column);
    const window::Glyph& glyph = window.renderer().font(height).glyph(cell.character);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Glyphs are 8 pixels wide, so x * 8 / width picks the glyph column: with width 16, x
            // 0 and 1 both read column 0 and x 15 reads column 7; with width 8 it is x itself. The
            // low four bits of the colour are the foreground and the rest the background, so 0x1E
            // is 14 on 1.
            std::uint32_t expected = glyph.lit(x * 8 / width, y)
                                         ? window::VgaPalette[cell.colour & 15]
                                         : window::VgaPalette[cell.colour >> 4];
            auto [windowX, windowY] =
                windowPixelOf(view, (column - 1) * width + x, (row - 1) * height + y);
            // One window pixel is looked at for each mode pixel. Mismatches are counted, not
            // reported one by one, so a broken cell gives a single message.
            wrong += shown.at(windowX, windowY) != expected;
        }
    }
    // The int conversions make the stream print the code and colour as numbers; 8-bit values would
    // come out as raw characters.
    EXPECT_EQ(wrong, 0) << "cell " << row << "," << column << " code " << int(cell.character)
                        << " colour " << int(cell.colour);
}

// Reads the window's pixels anew on each call. A loop over many cells of one picture is better off
// taking the frame once and using the other overload.
void expectCellShown(WindowFrontend& window, const pc::VideoMemory& video, int row, int column) {
    expectCellShown(window, window.windowPixels(), video, row, column);
}

// Cells to compare: the first of each colour below the top rows (where the pointer may be),
// and a blank one.
std::vector<std::pair<int, int>> sampleCells(const pc::VideoMemory& video) {
    std::vector<std::pair<int, int>> cells;
    std::vector<int> coloursSeen;
    // Row 4 is the first row looked at, which keeps a pointer in the top rows from spoiling the
    // comparison. Cells holding a space are passed over whatever their colour, and a colour seen
    // before adds nothing, so the list stays short even for a full screen.
    for (int row = 4; row <= video.rows(); ++row) {
        for (int column = 1; column <= video.columns(); ++column) {
            pc::Cell cell = video.cell(row, column);
            if (cell.character == ' ') continue;
            if (std::find(coloursSeen.begin(), coloursSeen.end(), cell.colour) != coloursSeen.end())
                continue;
            coloursSeen.push_back(cell.colour);
            cells.emplace_back(row, column);
        }
    }
    // The last row's column 80 is added without a look at its contents. The column is fixed, so
    // the screen must be in an 80-column mode.
    cells.emplace_back(video.rows(), 80);
    return cells;
}

// The coordinates are the mouse driver's, so in text modes y counts 200 rows for the 400 the
// window shows.
pc::PointerView pointerAt(int x, int y) {
    pc::PointerView pointer;
    pointer.shown = true;
    pointer.x = x;
    pointer.y = y;
    return pointer;
}

std::filesystem::path screenshotFolder() {
    return QUORVEX_SCREENSHOTS;
}

// Takes window pixels through the driver's coordinates to the program's row and column. The rows
// of the formula are slightly under 8 pixels high: y 174 is row 22 but 175 is already row 23,
// where 175 / 8 + 1 would give 22. That is also why y 478 gives 61 on a 60-row grid.
TEST_F(OffscreenWindow, ClicksAtRealPixelsLandWhereTheRowFormulaSays) {
    WindowFrontend window(frontends::Sound::Quiet);
    testing::TempTree tree;
    Machine machine(window, dos::parseDriveConfig("", tree.root()), standInPrograms());
    machine.video().setMode(pc::VideoMode::Grid80x60);
    machine.pump();
    // Read after the mode set has been pumped, because every click position below is computed from
    // it.
    Viewport view = window.viewport();
    struct Case {
        int x, y, row, column;
    };
    for (Case c : {Case{100, 168, 22, 13}, Case{100, 174, 22, 13}, Case{100, 175, 23, 13},
                   Case{100, 478, 61, 13}, Case{0, 0, 1, 1}, Case{639, 479, 61, 80}}) {
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, windowPixelOf(view, c.x, c.y));
        machine.pump();
        pc::MouseStatus status = machine.mouse().query();
        EXPECT_EQ(status.buttons, pc::button::Left);
        EXPECT_EQ(std::pair(status.x, status.y), std::pair(c.x, c.y));
        EXPECT_EQ(rowFromPixel(status.y), c.row) << "y " << c.y;
        EXPECT_EQ(columnFromPixel(status.x), c.column) << "x " << c.x;
        // A second query with no event between: reading the status must not use up the press.
        EXPECT_EQ(machine.mouse().query().buttons, pc::button::Left) << "held";
        pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, windowPixelOf(view, c.x, c.y));
        machine.pump();
        EXPECT_EQ(machine.mouse().query().buttons, 0);
    }
    // Right and middle; the wheel is no button.
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, windowPixelOf(view, 5, 5));
    // The left button was released at the end of the loop, so the status below must hold exactly
    // the two buttons pressed here. The wheel event between them and the pump must add no bit.
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, windowPixelOf(view, 5, 5));
    pushType(SDL_MOUSEWHEEL);
    machine.pump();
    EXPECT_EQ(machine.mouse().query().buttons, pc::button::Right | pc::button::Middle);
    // In text the driver counts 200 rows over the 400 the window shows.
    machine.video().setMode(pc::VideoMode::Text80x25);
    machine.pump();
    // The viewport is taken afresh because the picture is now 400 lines high instead of 480. A
    // release carries a position too, so it moves the driver's pointer: 399 / 2 is 199, the last
    // of the 200 rows.
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, windowPixelOf(window.viewport(), 300, 399));
    machine.pump();
    pc::MouseStatus status = machine.mouse().query();
    EXPECT_EQ(std::pair(status.x, status.y), std::pair(300, 199));
}

TEST_F(OffscreenWindow, EveryCodeInEveryColourAtBothCellHeights) {
    WindowFrontend window(frontends::Sound::Quiet);
    pc::VideoMemory video;
    for (auto [mode, name] : {std::pair{pc::VideoMode::Grid80x60, "code-page-8x8.png"},
                              std::pair{pc::VideoMode::Text80x25, "code-page-8x16.png"},
                              std::pair{pc::VideoMode::Text80x50, "code-page-80x50.png"}}) {
        video.setMode(mode);
        // Lays the codes out 32 to a row with a gap on each side. Code 65 goes to row 2 * 2 + 2 =
        // 6, column 2 * 1 + 9 = 11, in colour 65 % 15 + 1 = 6. The last code lands on row 16,
        // which leaves rows 20 and 22 free even on the 25-row screen. The colour runs from 1 to
        // 15; in 0 a glyph would be black on black and a wrong shape would pass.
        for (int code = 0; code < 256; ++code) {
            video.setCell(2 * (code / 32) + 2, 2 * (code % 32) + 9,
                          pc::Cell{static_cast<std::uint8_t>(code),
                                   static_cast<std::uint8_t>(code % 15 + 1)});
        }
        for (int colour = 0; colour < 16; ++colour)
            video.setCell(20, colour + 9, pc::Cell{219, static_cast<std::uint8_t>(colour)});
        // A DOS program's attributes: every background, the top one bright.
        for (int background = 0; background < 16; ++background)
            video.setCell(
                22, background + 9,
                pc::Cell{'A', static_cast<std::uint8_t>(background << 4 | (15 - background))});
        window.present(video, pc::PointerView{});
        // One copy of the picture serves all 288 comparisons of this mode. Nothing may be
        // presented between taking it and the last comparison.
        Frame shown = window.windowPixels();
        for (int code = 0; code < 256; ++code)
            expectCellShown(window, shown, video, 2 * (code / 32) + 2, 2 * (code % 32) + 9);
        // In row 22 background and foreground add up to 15, as in 0x3C for background 3. Since 15
        // is odd the two can't be equal, so each letter stands out from its background.
        for (int colour = 0; colour < 16; ++colour) {
            expectCellShown(window, shown, video, 20, colour + 9);
            expectCellShown(window, shown, video, 22, colour + 9);
        }
        // EXPECT failures don't end the test, so the picture is written even when cells were
        // wrong, which is when someone wants to look at it.
        testing::savePng(shown, screenshotFolder() / name);
    }
}

// A DOS program's 40-column text: each cell its glyph twice as wide, 640x400 in all.
TEST_F(OffscreenWindow, FortyColumnTextShowsItsCellsTwiceAsWide) {
    WindowFrontend window(frontends::Sound::Quiet);
    pc::VideoMemory video;
    video.setMode(pc::VideoMode::Text40x25);
    // Gives each column a code of its own, column 1 'A' and column 20 'T', so a cell drawn in the
    // wrong place is noticed. 0x1E has a background other than black, which makes the cell's full
    // width visible.
    for (int column = 1; column <= 40; ++column)
        video.setCell(3, column, pc::Cell{static_cast<std::uint8_t>('@' + column), 0x1E});
    window.present(video, pc::PointerView{});
    EXPECT_EQ(window::screenOf(video.mode()).width, 640);
    EXPECT_EQ(window::screenOf(video.mode()).height, 400);
    // The last column covers mode pixels 624 to 639, so it shows that the doubled cells reach the
    // right edge.
    for (int column : {1, 20, 40}) expectCellShown(window, video, 3, column);
}

TEST_F(OffscreenWindow, ALeftClickSoundsItsToneThroughTheWindowsAudio) {
    testing::TempTree tree;
    std::filesystem::path output = tree.root() / "speaker.raw";
    // SDL's disk audio driver writes the samples to the named file instead of a device. Both
    // variables must be set before the window opens its audio.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    {
        // The block ends the life of the shell, the machine and the window, in that order, before
        // the file is read, so the sound output is finished by then. The tree is declared outside
        // it because the file lives there.
        WindowFrontend window(frontends::Sound::On);
        Machine machine(window, dos::parseDriveConfig("", tree.root()), standInPrograms());
        Shell shell(machine);
        machine.video().setMode(pc::VideoMode::Grid80x60);
        machine.pump();
        // Queued beforehand because waitClick blocks and nothing else here could deliver the
        // click. Pixel 100,174 is row 22, column 13 by the row formula tested above.
        pushClick(window.viewport(), 100, 174);
        ClickEvent click = waitClick(shell);  // with its half-second pause
        EXPECT_EQ(click.button, pc::button::Left);
        EXPECT_EQ(click.row, 22);
        EXPECT_EQ(click.column, 13);
    }
    // Done ahead of the ASSERT, which may leave the test, so that later tests don't send sound to
    // a file in a folder that is gone.
    unsetenv("SDL_AUDIODRIVER");
    auto wave =
        testing::firstWave(testing::samplesOf(output), frontends::SquareWaveSpeaker::SampleRate);
    ASSERT_TRUE(wave.has_value()) << "no tone written";
    EXPECT_NEAR(wave->seconds * 1000.0, 55.0, 1.0);  // one clock tick
    EXPECT_NEAR(wave->hertz, 1400.0, 1400.0 * 0.02);
    EXPECT_TRUE(wave->square);
}

TEST_F(OffscreenWindow, TheModeSetsTheWindowsSize) {
    WindowFrontend window(frontends::Sound::Quiet);
    pc::VideoMemory video;
    struct Case {
        pc::VideoMode mode;
        int width, height;
    };
    for (Case c :
         {Case{pc::VideoMode::Grid80x60, 640, 480}, Case{pc::VideoMode::Grid80x43, 640, 350},
          Case{pc::VideoMode::Text80x25, 640, 400},
          Case{pc::VideoMode::Graphics320x200, 320, 200}}) {
        video.setMode(c.mode);
        window.present(video, pc::PointerView{});
        Frame shown = window.windowPixels();
        // Taken after the present, since the scale may differ from mode to mode. The equalities
        // also mean that the picture fills the window with no border: at a scale of 2, the 320x200
        // mode must give 640x400.
        int scale = window.viewport().scale;
        EXPECT_EQ(shown.width, c.width * scale);
        EXPECT_EQ(shown.height, c.height * scale);
    }
}

TEST_F(OffscreenWindow, TheGraphicsModesPixelsShowThroughThePalette) {
    WindowFrontend window(frontends::Sound::Quiet);
    pc::VideoMemory video;
    video.setMode(pc::VideoMode::Graphics320x200);
    video.setPixel(0, 1);                  // top left: a text colour of the default palette
    // Pixels are numbered along the lines, y * 320 + x, so this is 63999, the last one. Together
    // with pixel 0 it pins down both ends of the picture.
    video.setPixel(199 * 320 + 319, 200);  // bottom right: a colour the program sets
    // The palette's parts run from 0 to 63 and are stretched to 0 to 255: 63 becomes 0xFF and 32
    // becomes 0x82, about 32 * 255 / 63. That gives the 0xFF8200 expected below, with red in the
    // top byte.
    video.changeDac([](pc::vga::Dac& dac) { dac.setColour(200, {63, 32, 0}); });
    video.setCell(13, 21, pc::Cell{'X', 15});  // the BIOS's text, drawn over the pixels
    window.present(video, pc::PointerView{});
    Frame shown = window.windowPixels();
    Viewport view = window.viewport();
    // Uses the frame and viewport taken just above, so a later present would not be seen through
    // it.
    auto at = [&](int x, int y) {
        auto [wx, wy] = windowPixelOf(view, x, y);
        return shown.at(wx, wy);
    };
    EXPECT_EQ(at(0, 0), 0x0000AAu);
    EXPECT_EQ(at(319, 199), 0xFF8200u);
    EXPECT_EQ(at(1, 0), 0x000000u);
    int lit = 0;
    // Row 13, column 21 in 8x8 cells starts at pixel 20 * 8 = 160, 12 * 8 = 96. Only the number of
    // white pixels among the 64 is tested, not the glyph's shape.
    for (int y = 96; y < 104; ++y)
        for (int x = 160; x < 168; ++x) lit += at(x, y) == 0xFFFFFFu;
    EXPECT_GT(lit, 8);
    testing::savePng(shown, screenshotFolder() / "mode-13h.png");
}

TEST_F(OffscreenWindow, ThePointerIsDrawnOnlyWhileTheDriverShowsIt) {
    WindowFrontend window(frontends::Sound::Quiet);
    pc::VideoMemory video;
    video.setMode(pc::VideoMode::Grid80x60);
    window.present(video, pc::PointerView{});
    Viewport view = window.viewport();
    auto inside = windowPixelOf(view, 201, 203);  // inside the arrow whose tip is at 200,200
    EXPECT_EQ(window.windowPixels().at(inside.first, inside.second), 0u);
    window.present(video, pointerAt(200, 200));
    EXPECT_EQ(window.windowPixels().at(inside.first, inside.second), 0xFFFFFFu);
    // SDL_QUERY reads the cursor's state without changing it. The host's pointer must vanish while
    // the drawn one shows and return afterwards, or the user would see two or none.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "the host's pointer is hidden";
    window.present(video, pc::PointerView{});
    EXPECT_EQ(window.windowPixels().at(inside.first, inside.second), 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // In text the pointer is its cell in swapped colours.
    video.setMode(pc::VideoMode::Text80x25);
    video.setCell(5, 10, pc::Cell{'A', 14});
    window.present(video, pc::PointerView{});
    window.present(video, pointerAt(74, 34));
    Frame shown = window.windowPixels();
    view = window.viewport();
    const window::Glyph& glyph = window.renderer().font(16).glyph('A');
    int wrong = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Each half of the colour is combined with 7 by exclusive or: foreground 14 becomes 9
            // and background 0 becomes 7. So lit pixels are expected in colour 9 and the others in
            // 7.
            std::uint32_t expected = window::VgaPalette[glyph.lit(x, y) ? 14 ^ 7 : 7];
            auto at = windowPixelOf(view, 72 + x, 64 + y);
            wrong += shown.at(at.first, at.second) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(OffscreenWindow, AMotionTellsWhichButtonsAreHeld) {
    WindowFrontend window(frontends::Sound::Quiet);
    pc::VideoMemory video;
    window.present(video, pc::PointerView{});
    for (std::uint32_t state :
         {std::uint32_t{0}, std::uint32_t{SDL_BUTTON_LMASK | SDL_BUTTON_RMASK}}) {
        // The held buttons come from the motion event itself, with no press pushed before it.
        // SDL's mask has to be turned into the driver's own button bits, and a mask of 0 must give
        // 0.
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.state = state;
        ASSERT_EQ(SDL_PushEvent(&motion), 1);
        // The 0 is a deadline already past, so the call takes what is queued without waiting. It
        // is passed as a 64-bit value to make a deadline of it; an empty optional means there is
        // none.
        auto event = window.waitEvent(std::int64_t{0});
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->kind, InputEvent::Kind::Move);
        EXPECT_EQ(event->buttonsDown, state == 0 ? 0 : pc::button::Left | pc::button::Right);
    }
}

TEST_F(OffscreenWindow, TheTextCursorShowsAsAnUnderlineWhereAProgramShowsIt) {
    WindowFrontend window(frontends::Sound::Quiet);
    pc::VideoMemory video;
    video.setMode(pc::VideoMode::Text80x25);
    video.setCursor(3, 5);
    // Looks at a point in row 3, column 5, counted from 0 as 2 and 4; y is the line within the
    // 16-line cell. Viewport and pixels are read on each call, so it follows the latest present.
    // The cell has no text, so a lit pixel there is the cursor.
    auto litAt = [&](int y) {
        Viewport view = window.viewport();
        auto at = windowPixelOf(view, 4 * 8 + 3, 2 * 16 + y);
        return window.windowPixels().at(at.first, at.second);
    };
    window.present(video, pc::PointerView{});
    EXPECT_EQ(litAt(15), 0u);  // hidden until shown
    video.setCursorVisible(true);
    window.present(video, pc::PointerView{});
    EXPECT_EQ(litAt(15), window::VgaPalette[7]);
    EXPECT_EQ(litAt(14), window::VgaPalette[7]);
    EXPECT_EQ(litAt(13), 0u);
}

TEST_F(OffscreenWindow, KeysAndClosingReachTheMachineAsInputEvents) {
    WindowFrontend window(frontends::Sound::Quiet);
    // Input before anything is shown is read in the mode the machine starts in.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 10;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    auto moved = window.waitEvent(std::int64_t{0});
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->kind, InputEvent::Kind::Move);
    // The starting mode is text, where the driver has half as many rows as the window: y 10
    // becomes 5 and x stays 10.
    EXPECT_EQ(moved->pixel, std::pair(10, 5));
    pc::VideoMemory video;
    window.present(video, pc::PointerView{});
    // Two marker strings keep an empty queue and an event of another kind apart from real keys, so
    // a failed comparison says which it was.
    auto nextKey = [&]() -> std::string {
        auto event = window.waitEvent(std::int64_t{0});
        if (!event) return "(none)";
        if (event->kind != InputEvent::Kind::Key) return "(not a key)";
        return event->key;
    };
    pushKey(SDLK_F1, 0);
    // An extended key is a zero byte followed by its scan code. The length is given explicitly
    // because a plain literal would end at the zero.
    EXPECT_EQ(nextKey(), std::string("\0\x3b", 2));
    pushKey(SDLK_x, KMOD_LALT);
    pushText("x");  // the text that comes with Alt+X is not a key of its own
    EXPECT_EQ(nextKey(), std::string("\0\x2d", 2));
    EXPECT_EQ(nextKey(), "(none)");
    // The key press for a printable letter yields nothing by itself; the letter comes from the
    // text event, otherwise "a" would arrive twice. One text event may hold several characters:
    // the UTF-8 bytes C3 A9 become the single code 82 and are delivered by the next call.
    pushKey(SDLK_a, 0);
    pushText("a\xC3\xA9");
    EXPECT_EQ(nextKey(), "a");
    EXPECT_EQ(nextKey(), "\x82");
    pushKey(SDLK_ESCAPE, 0);
    EXPECT_EQ(nextKey(), "\x1b");

    // Ctrl+Break; and a window that loses the focus lets go of every button.
    pushKey(SDLK_PAUSE, KMOD_LCTRL);
    auto interrupt = window.waitEvent(std::int64_t{0});
    ASSERT_TRUE(interrupt.has_value());
    EXPECT_EQ(interrupt->kind, InputEvent::Kind::Break);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    auto released = window.waitEvent(std::int64_t{0});
    ASSERT_TRUE(released.has_value());
    EXPECT_EQ(released->kind, InputEvent::Kind::Release);
    // Button 0 names no single button: this release stands for all of them, since releases made in
    // another window would not be reported here.
    EXPECT_EQ(released->button, 0);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    auto event = window.waitEvent(std::int64_t{0});
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::Close);
    // SDL may report the end as a close of the window or as a quit. Each is pushed and taken
    // separately, and both must read as Close.
    pushType(SDL_QUIT);
    event = window.waitEvent(std::int64_t{0});
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::Close);
}

TEST_F(OffscreenWindow, NoDisplayIsAClearFailure) {
    // Undoes what SetUp did, so SDL has to choose a driver itself, and the display variables go
    // too, so that it finds no desktop. DISPLAY is copied into a string first because getenv's
    // pointer need not stay good after unsetenv.
    unsetenv("SDL_VIDEODRIVER");
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    try {
        WindowFrontend window(frontends::Sound::Quiet);
        ADD_FAILURE() << "a window opened with no display";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot open a window"), std::string::npos);
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

// Hands the window's events on, and runs each step once, the first time the window shows its
// text before an event is taken.
class Driven final : public Frontend {
  public:
    explicit Driven(WindowFrontend& window) : window_(window) {}
    // Call this once the Machine exists; its constructor takes this object, so the memory can't be
    // known earlier. Until then the pointer is null and waitEvent runs no step.
    void watch(const pc::VideoMemory& video) { video_ = &video; }
    void when(std::string text, std::function<void()> step) {
        whenTrue([this, text] { return screenShows(text); }, std::move(step));
    }
    // Steps form a queue and only the front one is tested. That lets a test wait for the same text
    // twice: the second wait can't begin before the steps between have run.
    void whenTrue(std::function<bool()> shown, std::function<void()> step) {
        steps_.push_back({std::move(shown), std::move(step)});
    }
    bool allDone() const { return steps_.empty(); }

    pc::Clock& clock() override { return window_.clock(); }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override {
        window_.present(video, pointer);
        // Remembers which state of the memory the window holds. While it differs from the memory's
        // own generation, steps wait, so a step may compare pixels with cells.
        presented_ = video.generation();
    }
    void tone(int hertz, int durationMs) override { window_.tone(hertz, durationMs); }
    void bell() override { window_.bell(); }
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override {
        // The order of the tests matters: the queue must not be empty before front is used, and
        // the memory must be known before the condition reads it.
        if (!steps_.empty() && video_ && presented_ == video_->generation() &&
            steps_.front().first()) {
            // The step is moved out and removed before it runs, so it runs once even if it throws,
            // and it may add steps without disturbing the one in progress. What it pushes is ready
            // for the window's waitEvent at the end of this same call.
            auto step = std::move(steps_.front().second);
            steps_.erase(steps_.begin());
            step();
        }
        // A screen that never comes ends the program instead of hanging the test.
        if (window_.clock().milliseconds() - started_ > 30000) pushType(SDL_QUIT);
        return window_.waitEvent(untilMs);
    }

  private:
    // Called through the step conditions, which waitEvent tests only when the memory is known. The
    // text must lie within one row; a phrase broken over two rows is not found.
    bool screenShows(const std::string& text) const {
        for (int row = 1; row <= video_->rows(); ++row)
            if (testing::rowText(*video_, row).find(text) != std::string::npos) return true;
        return false;
    }

    WindowFrontend& window_;
    const pc::VideoMemory* video_ = nullptr;
    std::uint64_t presented_ = 0;  // the generation the window shows
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
    // The 30 seconds count from here for all steps together, not for each. The initialiser uses
    // window_, so it must stay declared after that member.
    std::int64_t started_ = window_.clock().milliseconds();
};

TEST_F(OffscreenWindow, TheProgramsScreensArePixelsOfTheVideoMemory) {
    testing::TempTree tree;
    tree.file("README.TXT", "text\n");
    tree.file("notes/plan.txt", "plan\n");
    WindowFrontend window(frontends::Sound::Quiet);
    Driven driven(window);
    Machine machine(driven, dos::parseDriveConfig("", tree.root()), standInPrograms());
    driven.watch(machine.video());
    driven.when("SELECT THE DRIVE", [&] {
        for (auto [row, column] : sampleCells(machine.video()))
            expectCellShown(window, machine.video(), row, column);
        testing::savePng(window.windowPixels(), screenshotFolder() / "drive-screen.png");
        pushClick(window.viewport(), 68, 140);  // the "C" of [C] on row 18
    });
    driven.when("FILES/DIRECTORIES.", [&] {
        for (auto [row, column] : sampleCells(machine.video()))
            expectCellShown(window, machine.video(), row, column);
        testing::savePng(window.windowPixels(), screenshotFolder() / "file-panel.png");
        pushType(SDL_QUIT);
    });
    // A quit ends the program by this exception, and so does the time limit in Driven. Only the
    // allDone check below tells a finished run from one that gave up.
    EXPECT_THROW(runProgram(machine), FrontendClosed);
    EXPECT_TRUE(driven.allDone()) << testing::rowText(machine.video(), 1);
    EXPECT_TRUE(std::filesystem::exists(screenshotFolder() / "file-panel.png"));
}

// The keys move the driver's pointer and the desktop pointer with it; the motion that move
// reports is not the user's, so Enter still clicks where the keys put the pointer. Out of
// focus the desktop pointer is left alone.
TEST_F(OffscreenWindow, TheDesktopPointerFollowsTheKeysWhileTheWindowHasTheFocus) {
    WindowFrontend window(frontends::Sound::Quiet);
    testing::TempTree tree;
    Machine machine(window, dos::parseDriveConfig("", tree.root()), standInPrograms());
    machine.video().setMode(pc::VideoMode::Grid80x60);
    machine.mouse().show();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    machine.sleepUntil(machine.clock().milliseconds() + 50);
    // Reads SDL's own idea of the pointer, in window pixels. Warping the pointer changes it; the
    // pushed events don't.
    auto mouseAt = [] {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        return std::pair{x, y};
    };
    EXPECT_EQ(mouseAt(), windowPixelOf(window.viewport(), 320, 240)) << "the mode set centred it";
    // Moves the pointer, shows it, moves the desktop pointer and takes the motion that reports.
    auto aWhile = [&] { machine.sleepUntil(machine.clock().milliseconds() + 50); };
    pushKey(SDLK_DOWN, 0);
    aWhile();
    // Down goes to the middle of the next cell, not 8 pixels lower: 320,240 lies in column 41, row
    // 31, and the middle of row 32 is 31 * 8 + 4 = 252, with 40 * 8 + 4 = 324 across.
    EXPECT_EQ(mouseAt(), windowPixelOf(window.viewport(), 324, 252));
    // Still true after the warp's own motion event was taken. Were that counted as the user's, the
    // flag would drop and Enter would no longer act as a click.
    EXPECT_TRUE(machine.mouse().view().movedByKeys);
    pushKey(SDLK_RETURN, 0);
    pushText("\r");
    machine.pump();
    EXPECT_EQ(machine.mouse().query().buttons, pc::button::Left);

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushKey(SDLK_DOWN, 0);
    aWhile();
    // The second Down must leave the desktop pointer at the position from before the focus was
    // lost.
    EXPECT_EQ(mouseAt(), windowPixelOf(window.viewport(), 324, 252));
    machine.mouse().hide();
}

// A mode set puts the driver's pointer in the middle of the screen; the desktop pointer goes
// with it, so a click made without moving the mouse acts where the pointer is drawn and not
// where the last click was.
TEST_F(OffscreenWindow, AfterScanEndsAClickWithoutAMoveActsAtTheDrawnPointer) {
    testing::TempTree tree;
    // Enough files that the middle of the screen (row 31, column 41) is an entry: F172.TXT.
    for (int number = 1; number <= 180; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", number);
        tree.file(name, "x");
    }
    WindowFrontend window(frontends::Sound::Quiet);
    Driven driven(window);
    Machine machine(driven, dos::parseDriveConfig("", tree.root()), standInPrograms());
    driven.watch(machine.video());
    // The mouse moved over a point of the mode, then clicked there, as SDL's own pointer sees it.
    auto moveAndClick = [&](int x, int y) {
        auto at = windowPixelOf(window.viewport(), x, y);
        // The warp sets the position that SDL_GetMouseState later returns; a pushed button event
        // carries coordinates but leaves that position alone. Without it clickWhereTheMouseIs
        // could not show where the last real click was.
        SDL_WarpMouseInWindow(SDL_GetWindowFromID(window.windowId()), at.first, at.second);
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at);
        pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at);
    };
    auto clickWhereTheMouseIs = [] {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {x, y});
        pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {x, y});
    };
    driven.when("SELECT THE DRIVE", [&] {
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        moveAndClick(68, 140);  // [C]
    });
    driven.when("FILES/DIRECTORIES.", [&] {
        moveAndClick(12, 20);    // F001.TXT on row 3
        moveAndClick(420, 268);  // [-SCAN-] on row 34
    });
    driven.when("PRESS:-", [&] { pushText("E"); });
    // Reached only after the scan's screen has come and E has been sent. If the desktop pointer
    // had not followed the mode set it would still be at 420,268, and this click would hit
    // [-SCAN-] again.
    driven.when("FILES/DIRECTORIES.", clickWhereTheMouseIs);
    // The name is on the screen before the click too, so the wait is for the entry's colour to
    // change to 15.
    driven.whenTrue([&] { return machine.video().cell(31, 41).colour == 15; },
                    [] { pushType(SDL_QUIT); });
    EXPECT_THROW(runProgram(machine), FrontendClosed);
    EXPECT_TRUE(driven.allDone()) << testing::rowText(machine.video(), 1) << "\n"
                                  << testing::rowText(machine.video(), 34);
    // Column 41 is index 40 in the row's text.
    EXPECT_EQ(testing::rowText(machine.video(), 31).substr(40, 8), "F172.TXT");
}

// Going fullscreen letterboxes the picture under a desktop pointer that stays put: the first
// click without a move still acts where the driver's pointer is drawn.
TEST_F(OffscreenWindow, AfterTheWindowChangesSizeAClickWithoutAMoveActsAtTheDrawnPointer) {
    WindowFrontend window(frontends::Sound::Quiet);
    testing::TempTree tree;
    Machine machine(window, dos::parseDriveConfig("", tree.root()), standInPrograms());
    machine.video().setMode(pc::VideoMode::Grid80x60);
    machine.mouse().show();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindowEvent(SDL_WINDOWEVENT_ENTER);
    auto aWhile = [&] { machine.sleepUntil(machine.clock().milliseconds() + 50); };
    aWhile();
    Viewport before = window.viewport();
    // A screen taller than the picture at its scale: 32 pixels of black above and below.
    SDL_SetWindowSize(SDL_GetWindowFromID(window.windowId()), before.scale * 640,
                      before.scale * 480 + 64);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    aWhile();
    // An ASSERT, because the rest means something only if the old pointer position now falls on a
    // different part of the picture.
    ASSERT_NE(window.viewport().y, before.y) << "the picture moved in the window";
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {x, y});
    machine.pump();
    pc::MouseStatus status = machine.mouse().query();
    EXPECT_EQ(status.buttons, pc::button::Left);
    // Compared by cell and not by pixel: the click has to land in the cell at the middle of the
    // 640x480 mode, and a small rounding difference is allowed.
    EXPECT_EQ(rowFromPixel(status.y), rowFromPixel(240));
    EXPECT_EQ(columnFromPixel(status.x), columnFromPixel(320));
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {x, y});
    machine.pump();
    machine.mouse().hide();
    // A window the desktop gave its own size keeps it through a mode set: the new mode is
    // letterboxed in it.
    machine.video().setMode(pc::VideoMode::Text80x25);
    aWhile();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(window.windowId()), &width, &height);
    EXPECT_EQ(width, before.scale * 640);
    EXPECT_EQ(height, before.scale * 480 + 64);
}

// SIGTERM comes to the window as SDL's quit; it is taken as a hangup, not as the user's close,
// so nothing asks about it; the window's own close stays a close.
TEST_F(OffscreenWindow, SigtermIsAHangupAndTheWindowsCloseIsAClose) {
    {
        WindowFrontend window(frontends::Sound::Quiet);
        pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        std::optional<InputEvent> event = window.waitEvent(window.clock().milliseconds() + 1000);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->kind, InputEvent::Kind::Close);
    }
    WindowFrontend window(frontends::Sound::Quiet);
    testing::TempTree tree;
    Machine machine(window, dos::parseDriveConfig("", tree.root()), standInPrograms());
    // Raised only once the window and machine exist; with no handler in place SIGTERM would end
    // the test process. raise returns after the handler has run, so the signal is already noted
    // when the wait begins.
    raise(SIGTERM);
    try {
        // The second is only an upper limit: the exception must cut the wait short, and returning
        // normally counts as a failure.
        machine.sleepUntil(machine.clock().milliseconds() + 1000);
        ADD_FAILURE() << "SIGTERM did not end the wait";
    } catch (const FrontendClosed& closed) {
        EXPECT_EQ(closed.way, FrontendClosed::Way::HungUp);
    }
    EXPECT_EQ(window::endingSignal(), SIGTERM);
}

}  // namespace
}  // namespace quorvex
