/*
 * Draws the text screen of full-screen programs and gathers their input. Titles and whole rows are
 * first laid out as 80 characters and then written cell by cell through drawText. Waiting happens
 * in ProgramInputs::next alone; nextKey, askLine and showRefusal all rest on it, so an interrupt
 * can come out of any of them, and a FullScreen on the stack then blanks the screen as it unwinds.
 */
#include "machine/programs/screen/full_screen.h"

#include <algorithm>

#include "machine/dos/process.h"

namespace quorvex::programs {

FullScreen::FullScreen(dos::Process& process) : process_(process) {
    process_.video().setMode(pc::VideoMode::Text80x25);
}

FullScreen::~FullScreen() {
    process_.video().setCursorVisible(false);
    process_.video().clear();
    process_.video().setCursor(1, 1);
}

void drawText(dos::Process& process, int row, int column, std::string_view text,
              std::uint8_t colour) {
    pc::VideoMemory& video = process.video();
    for (std::size_t index = 0; index < text.size() && column <= video.columns(); ++index)
        video.setCell(row, column++, pc::Cell{static_cast<std::uint8_t>(text[index]), colour});
}

void drawRow(dos::Process& process, int row, std::string_view text, std::uint8_t colour) {
    std::string cells(text.substr(0, ScreenColumns));
    cells.resize(ScreenColumns, ' ');
    drawText(process, row, 1, cells, colour);
}

void drawTitle(dos::Process& process, std::string_view left, std::string_view right) {
    std::string cells(ScreenColumns, ' ');
    right = right.substr(0, ScreenColumns - 2);
    // The outer columns stay blank, and one more blank is kept between the two texts. With a
    // `right` of 10 the room is 68, so a `left` of 70 keeps its last 67 characters in columns 2 to
    // 68, and `right` fills 70 to 79.
    std::size_t room = ScreenColumns - 2 - right.size();
    // A long name loses its start, keeping the part that tells files apart.
    if (left.size() + 1 > room) left = left.substr(left.size() + 1 - room);
    cells.replace(1, left.size(), left);
    cells.replace(ScreenColumns - 1 - right.size(), right.size(), right);
    drawRow(process, TitleRow, cells, colour::Title);
}

ProgramInputs::ProgramInputs(dos::Process& process, Pointer pointer)
    : process_(process), pointer_(pointer) {}

// A waiting key is returned before the mouse is looked at. After each wait the loop starts again
// at keepAlive, so an interrupt is noticed before more input is taken.
ProgramInput ProgramInputs::next() {
    for (;;) {
        process_.keepAlive();  // Ctrl+C or Ctrl+Break comes out of here as Interrupted
        if (auto key = process_.keyboard().pop())
            return ProgramInput{ProgramInput::Kind::Key, *key};
        if (pointer_ == Pointer::Used) {
            pc::MouseStatus status = process_.mouse().query();
            bool clicked =
                (status.buttons & pc::button::Left) && !(buttonsBefore_ & pc::button::Left);
            // Stored before the click is returned, or the next call would take the same press for
            // a new one.
            buttonsBefore_ = status.buttons;
            if (clicked) {
                return ProgramInput{ProgramInput::Kind::Click, "", process_.mouse().pointerRow(),
                                    process_.mouse().pointerColumn()};
            }
        } else {
            process_.mouse().forgetReleasedPresses();  // a click means nothing here
        }
        process_.waitForInput();
    }
}

std::string ProgramInputs::nextKey() {
    for (;;) {
        ProgramInput input = next();
        if (input.kind == ProgramInput::Kind::Key) return input.key;
    }
}

namespace {
std::optional<std::string> readLine(dos::Process& process, ProgramInputs& inputs,
                                    std::string_view prompt) {
    std::string answer;
    for (;;) {
        std::string shown = std::string(prompt) + answer;
        drawRow(process, KeyRow, shown, colour::Notice);
        int column = std::min<int>(static_cast<int>(shown.size()) + 1, ScreenColumns);
        process.video().setCursor(KeyRow, column);
        std::string key = inputs.nextKey();
        // Enter on an empty line gives an empty string, which callers can tell from the nullopt of
        // Esc.
        if (key == "\r") return answer;
        if (key == "\x1b") return std::nullopt;
        if (key == "\b") {
            if (!answer.empty()) answer.pop_back();
        } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 &&
                   prompt.size() + answer.size() < ScreenColumns - 1) {
            // Typing stops once prompt and answer fill 79 columns, which leaves column 80 for the
            // cursor. Keys of several bytes are ignored, and the unsigned comparison lets
            // characters from 128 up through.
            answer += key;
        }
    }
}
}  // namespace

// The prompt and answer are still on the key row afterwards, so the caller has to redraw it.
std::optional<std::string> askLine(dos::Process& process, ProgramInputs& inputs,
                                   std::string_view prompt) {
    pc::VideoMemory& video = process.video();
    bool cursorWasVisible = video.cursorVisible();
    video.setCursorVisible(true);
    std::optional<std::string> answer = readLine(process, inputs, prompt);
    video.setCursorVisible(cursorWasVisible);
    return answer;
}

void showRefusal(dos::Process& process, std::string_view program, std::string_view name,
                 std::string_view message) {
    FullScreen screen(process);
    drawTitle(process, std::string(program) + "  " + std::string(name), "");
    // Centres the message: 20 characters start at column 31. One wider than the screen would give
    // a start below 1, so it begins at column 1 and loses its end.
    drawText(process, 12, std::max(1, (ScreenColumns - static_cast<int>(message.size())) / 2 + 1),
             message, colour::Problem);
    drawRow(process, KeyRow, " Press any key to return", colour::Keys);
    process.video().setCursor(KeyRow, 25);
    ProgramInputs inputs(process, Pointer::Ignored);
    inputs.nextKey();
}

// Returns a view into `tail`, valid only as long as its characters are. Each quote is dropped on
// its own, paired or not, and the second emptiness test covers a tail that is a single quote.
std::string_view tailName(std::string_view tail) {
    std::size_t first = tail.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::size_t last = tail.find_last_not_of(" \t");
    std::string_view name = tail.substr(first, last - first + 1);
    if (name.front() == '"') name.remove_prefix(1);
    if (!name.empty() && name.back() == '"') name.remove_suffix(1);
    return name;
}

}  // namespace quorvex::programs
