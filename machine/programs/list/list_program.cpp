/*
 * Shows files for reading only, one at a time, on the full screen. listProgramMain turns the typed
 * name into a list of paths, and Viewer opens one of them and loops: draw, wait for a key, act on
 * it. The place in the file is the byte offset top_, which moves by rows that PagedText finds,
 * with the line number topLine_ kept in step for as long as it is known. Drawing also records
 * bottom_, atEnd_ and widest_, which the handling of the next key relies on, so a key is handled
 * only after a draw.
 */
#include "machine/programs/list/list_program.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/process.h"
#include "machine/programs/files/file_access.h"
#include "machine/programs/files/file_names.h"
#include "machine/programs/list/paged_text.h"
#include "machine/programs/screen/full_screen.h"
#include "machine/programs/screen/text_cells.h"
#include "machine/thousands.h"

namespace quorvex::programs {

namespace {

using pc::extendedKey;
namespace scan = pc::scan;

constexpr char Escape = 27;
constexpr char CtrlHome = 119, CtrlEnd = 117, F3 = 61;
// How far one press of Left or Right moves the text.
constexpr int SideStep = 10;
// A jump counts the lines it passes over only when they are this close, so the line number
// stays known without reading far through a large file.
constexpr std::uint64_t CountedJumpBytes = 16 << 20;

// The match on the screen, shown in its own colour.
struct Match {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::optional<std::uint64_t> line;  // the line it is in, when known
};

// One file open in the viewer, or the reason it could not be opened.
struct OpenedFile {
    std::unique_ptr<FileReader> reader;
    // Built on *reader, which must outlive its use. Moving an OpenedFile moves only the pointers,
    // so the reader keeps its address. Null means no file is open, and `problem` says why.
    std::unique_ptr<PagedText> text;
    std::string problem;
};

OpenedFile openFile(dos::Process& process, const std::string& path) {
    OpenedFile opened;
    try {
        auto entry = process.dos().stat(path);
        if (!entry) {
            opened.problem = "File not found";
        } else if (entry->attributes.directory) {
            opened.problem = "This is a directory, not a file";
        } else {
            opened.reader = std::make_unique<FileReader>(process.dos(), path);
            opened.text = std::make_unique<PagedText>(*opened.reader);
        }
    } catch (const Failure& failure) {
        opened.problem = "Cannot open the file: " + failureText(failure.code());
        opened.text.reset();
        opened.reader.reset();
    }
    return opened;
}

class Viewer {
  public:
    Viewer(dos::Process& process, std::vector<std::string> files)
        : process_(process), inputs_(process, Pointer::Ignored), files_(std::move(files)) {}

    void run() {
        FullScreen screen(process_);
        open(0);
        for (;;) {
            draw();
            std::string key = inputs_.nextKey();
            message_.clear();
            try {
                if (!handle(key)) break;
            } catch (const Failure& failure) {
                say("Cannot read the file: " + failureText(failure.code()), colour::Problem);
            }
        }
    }

  private:
    // False when the key leaves the viewer.
    bool handle(const std::string& key) {
        if (key == std::string(1, Escape) || key == "q" || key == "Q") return false;
        if (key == "n" || key == "N") {
            nextFile(Direction::Forward);
        } else if (key == "p" || key == "P") {
            nextFile(Direction::Back);
        } else if (!file_.text) {
            // Past this point the keys need an open text. N and P above work without it, so a file
            // that did not open can be passed by.
            return true;
        } else if (key == extendedKey(scan::Up)) {
            stepBack();
        } else if (key == extendedKey(scan::Down)) {
            if (!atEnd_) stepForward();
        } else if (key == extendedKey(scan::PageDown) || key == " ") {
            pageDown();
        } else if (key == extendedKey(scan::PageUp)) {
            for (int row = 0; row < TextRows; ++row) stepBack();
        } else if (key == extendedKey(scan::Home) || key == extendedKey(CtrlHome)) {
            top_ = 0;
            topLine_ = 1;
            left_ = 0;
        } else if (key == extendedKey(scan::End) || key == extendedKey(CtrlEnd)) {
            showEnd();
        } else if (key == extendedKey(scan::Left)) {
            left_ = std::max(0, left_ - SideStep);
        } else if (key == extendedKey(scan::Right)) {
            // widest_ is that of the rows last drawn: at 95 columns the text moves from 80 to 90,
            // but not on to 100.
            if (left_ + SideStep < widest_) left_ += SideStep;
        } else if (key == "f" || key == "F" || key == "/") {
            askAndSearch();
        } else if (key == "a" || key == "A" || key == extendedKey(F3)) {
            searchAgain();
        }
        return true;
    }

    void open(std::size_t index) {
        index_ = index;
        file_ = openFile(process_, files_[index]);
        top_ = 0;
        topLine_ = 1;
        left_ = 0;
        // The match holds offsets in the old file. search_ stays, so A looks for the same text in
        // the new one.
        match_.reset();
    }

    enum class Direction { Forward, Back };

    void nextFile(Direction direction) {
        if (files_.size() < 2) {
            say("There is no other file", colour::Notice);
            process_.bell();
        } else if (direction == Direction::Back && index_ == 0) {
            say("This is the first file", colour::Notice);
            process_.bell();
        } else if (direction == Direction::Forward && index_ + 1 >= files_.size()) {
            say("This is the last file", colour::Notice);
            process_.bell();
        } else {
            open(direction == Direction::Back ? index_ - 1 : index_ + 1);
        }
    }

    PagedText& text() { return *file_.text; }

    // Leaves the top where it is when its row is the file's last. A long line can take several
    // rows, so the line number goes up only when the row left behind ends its line.
    void stepForward() {
        TextRow row = text().rowAt(top_);
        if (row.next >= text().size()) return;
        top_ = row.next;
        if (topLine_ && row.endsLine) ++*topLine_;
    }

    void stepBack() {
        auto previous = text().previousRowStart(top_);
        if (!previous) return;
        // Asked of the old top, before top_ moves: going up from the second row of a long line
        // stays in the same line.
        if (topLine_ && text().startsLine(top_)) --*topLine_;
        top_ = *previous;
        if (top_ == 0) topLine_ = 1;
    }

    // Rows from the top row to the end of the file, counting at most `most`.
    int rowsFromTop(int most) {
        int rows = 0;
        for (std::uint64_t at = top_; rows < most; ++rows) {
            TextRow row = text().rowAt(at);
            if (row.next >= text().size()) return rows + 1;
            at = row.next;
        }
        return rows;
    }

    // Moves the top up until the screen is full, when the end of the file is on it.
    void fillScreen() {
        // On a screen of 20 rows with 3 left in the file, the top moves up 17 rows. In a short
        // file stepBack stops at the start, and the rest of the screen stays blank.
        int shown = rowsFromTop(TextRows);
        for (int row = shown; row < TextRows; ++row) stepBack();
    }

    void pageDown() {
        // Counts the rows below the screen, looking no further than one more page. With 20 rows on
        // the screen and 27 from the top, `below` is 7 and the last row lands at the bottom; when
        // the file ends on the screen it is 0 or less and nothing moves.
        int below = rowsFromTop(2 * TextRows) - TextRows;
        for (int row = 0; row < std::min(below, TextRows); ++row) stepForward();
    }

    void jumpTo(std::uint64_t newTop, std::optional<std::uint64_t> newLine) {
        top_ = newTop;
        topLine_ = newTop == 0 ? std::optional<std::uint64_t>(1) : newLine;
    }

    // The line number at `newTop`, counted from the top row's when they are close.
    std::optional<std::uint64_t> lineAt(std::uint64_t newTop) {
        if (!topLine_ || newTop < top_ || newTop - top_ > CountedJumpBytes) return std::nullopt;
        return *topLine_ + text().countLineFeeds(top_, newTop);
    }

    void showEnd() {
        std::uint64_t last = text().lastRowStart();
        // lineAt must see the old top, and it does: arguments are worked out before jumpTo changes
        // top_. fillScreen then steps up from the last row, taking the line number along.
        jumpTo(last, lineAt(last));
        fillScreen();
    }

    void askAndSearch() {
        std::optional<std::string> typed = askLine(process_, inputs_, " Find: ");
        if (!typed) return;
        if (typed->empty()) {
            if (search_.empty()) return;
        } else {
            search_ = *typed;
        }
        searchFrom(top_, topLine_);
    }

    void searchAgain() {
        if (search_.empty()) return askAndSearch();
        if (match_) {
            // One byte past the match's start, not its end, so overlapping matches are found: "aa"
            // in "aaa" is at 0 and then at 1.
            searchFrom(match_->offset + 1, match_->line);
        } else {
            searchFrom(top_, topLine_);
        }
    }

    void searchFrom(std::uint64_t from, std::optional<std::uint64_t> lineAtFrom) {
        drawRow(process_, KeyRow, " Searching for \"" + search_ + "\"   Esc stops", colour::Notice);
        // Empties the keyboard each time it is called, so keys pressed during the search are
        // dropped rather than acted on later. The loop goes on after Esc for the same reason.
        auto keepGoing = [this] {
            process_.keepAlive();
            bool stop = false;
            while (auto key = process_.keyboard().pop())
                if (*key == std::string(1, Escape)) stop = true;
            return !stop;
        };
        bool stopped = false;
        std::optional<SearchHit> hit = text().find(search_, from, keepGoing, stopped);
        // This return and the next leave top_ and match_ as they were, so the rows stay in place
        // and A can go on from the last match.
        if (stopped) return say("Search stopped", colour::Notice);
        if (!hit) {
            process_.bell();
            return say("Not found: " + search_, colour::Notice);
        }
        std::optional<std::uint64_t> line;
        if (lineAtFrom) line = *lineAtFrom + hit->lineEnds;
        match_ = Match{hit->offset, search_.size(), line};
        // bottom_ is from the last draw, so a match already on the screen does not move the rows.
        // Otherwise its row becomes the top one, or sits lower when the file ends before the
        // screen is full.
        if (hit->offset < top_ || hit->offset >= bottom_) {
            jumpTo(text().rowHolding(hit->offset), line);
            fillScreen();
        }
        showMatchColumn(text().rowAt(text().rowHolding(hit->offset)));
    }

    // Moves the text sideways so the match is on the screen.
    void showMatchColumn(const TextRow& row) {
        std::string bytes = text().rowBytes(row);
        int start = displayColumn(bytes, static_cast<std::size_t>(match_->offset - row.start));
        int end = start + static_cast<int>(match_->length);
        if (start >= left_ && end <= left_ + ScreenColumns) return;
        // Puts the match's start 20 to 29 columns in from the left, on a multiple of 10: start 95
        // gives 75, rounded down to 70. A start below 30 gives 0.
        left_ = std::max(0, start - 2 * SideStep) / SideStep * SideStep;
    }

    void say(std::string message, std::uint8_t messageColour) {
        message_ = std::move(message);
        messageColour_ = messageColour;
    }

    std::string titleName() const {
        std::string name = "LIST  " + files_[index_];
        if (files_.size() > 1)
            name +=
                "  (" + std::to_string(index_ + 1) + " of " + std::to_string(files_.size()) + ")";
        return name;
    }

    std::string position() const {
        std::string text;
        if (topLine_) text = "Line " + withThousands(*topLine_) + "  ";
        text += "Col " + std::to_string(left_ + 1) + "  ";
        std::uint64_t size = file_.text->size();
        // A bottom_ of 500 in 2,000 bytes gives 25. 100 is shown only when the last row is on the
        // screen or the file is empty.
        std::uint64_t percent =
            atEnd_ || size == 0 ? 100 : std::min<std::uint64_t>(99, bottom_ * 100 / size);
        return text + std::to_string(percent) + "%";
    }

    void drawRowOfText(int screenRow, const TextRow& row) {
        std::string bytes = text().rowBytes(row);
        std::string cells = expandTabs(bytes);
        widest_ = std::max(widest_, static_cast<int>(cells.size()));
        // Which columns hold the match, when it is in this row.
        int matchStart = -1, matchEnd = -1;
        // True when at least one byte of the match is in this row, as a match can run over into
        // the next. In a row of bytes 100 to 180, a match at 175 with 10 bytes is coloured from
        // byte 75 to 80 of the row, and the rest is left to the next row.
        if (match_ && match_->offset + match_->length > row.start && match_->offset < row.end) {
            std::uint64_t first = std::max(match_->offset, row.start) - row.start;
            std::uint64_t last = std::min(match_->offset + match_->length, row.end) - row.start;
            matchStart = displayColumn(bytes, static_cast<std::size_t>(first));
            matchEnd = displayColumn(bytes, static_cast<std::size_t>(last));
        }
        for (int column = 0; column < ScreenColumns; ++column) {
            int at = left_ + column;
            char shape =
                at < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(at)] : ' ';
            std::uint8_t cellColour =
                at >= matchStart && at < matchEnd ? colour::Match : colour::Text;
            process_.video().setCell(screenRow, column + 1,
                                     pc::Cell{static_cast<std::uint8_t>(shape), cellColour});
        }
    }

    void drawRows() {
        widest_ = 0;
        atEnd_ = false;
        std::uint64_t at = top_;
        for (int row = 0; row < TextRows; ++row) {
            int screenRow = FirstTextRow + row;
            if (atEnd_) {
                drawRow(process_, screenRow, "", colour::Text);
                continue;
            }
            TextRow shown = text().rowAt(at);
            drawRowOfText(screenRow, shown);
            at = shown.next;
            if (at >= text().size()) atEnd_ = true;
        }
        bottom_ = at;
    }

    void drawKeys() {
        if (!message_.empty()) return drawRow(process_, KeyRow, " " + message_, messageColour_);
        std::string keys = " \x18\x19\x1b\x1a PgUp PgDn Home End  F Find  A Again  ";
        if (files_.size() > 1) keys += "N Next  P Prev  ";
        drawRow(process_, KeyRow, keys + "Esc Quit", colour::Keys);
    }

    void draw() {
        if (!file_.text) {
            drawTitle(process_, titleName(), "");
            for (int row = 0; row < TextRows; ++row)
                drawRow(process_, FirstTextRow + row, "", colour::Text);
            drawProblem(file_.problem);
        } else {
            try {
                drawRows();
            } catch (const Failure& failure) {
                say("Cannot read the file: " + failureText(failure.code()), colour::Problem);
            }
            // Drawn after the rows, since position reads the bottom_ and atEnd_ they set. drawKeys
            // comes later still, so that a read failure reported just above is shown at once.
            drawTitle(process_, titleName(), position());
        }
        drawKeys();
        process_.video().setCursor(KeyRow, ScreenColumns);
    }

    void drawProblem(const std::string& line) {
        // Centred: on 80 columns "File not found", 14 characters long, starts at column 34. A line
        // wider than the screen starts at 1.
        int column = std::max(1, (ScreenColumns - static_cast<int>(line.size())) / 2 + 1);
        drawText(process_, 12, column, line, colour::Problem);
    }

    dos::Process& process_;
    ProgramInputs inputs_;
    std::vector<std::string> files_;  // full DOS paths
    std::size_t index_ = 0;           // the file shown
    OpenedFile file_;
    std::uint64_t top_ = 0;                 // where the top row starts
    std::optional<std::uint64_t> topLine_;  // its line number, from 1, when known
    int left_ = 0;                          // the first column shown
    // Found while drawing:
    std::uint64_t bottom_ = 0;  // where the row after the last one shown starts
    bool atEnd_ = false;        // the last row of the file is on the screen
    int widest_ = 0;            // the widest row on the screen, in columns
    std::string search_;        // the text searched for last
    std::optional<Match> match_;
    std::string message_;  // shown on the key row until the next key
    std::uint8_t messageColour_ = colour::Notice;
};

}  // namespace

int listProgramMain(dos::Process& process, std::string_view commandTail) {
    std::string_view typed = tailName(commandTail);
    if (typed.empty()) {
        showRefusal(process, "LIST", "", "Name a file to view: LIST name-or-pattern");
        return 1;
    }
    std::vector<std::string> files;
    try {
        files = filesNamed(process.dos(), typed);
    } catch (const Failure& failure) {
        showRefusal(process, "LIST", typed,
                    "Cannot list " + std::string(typed) + ": " + failureText(failure.code()));
        return 1;
    }
    // Only a pattern can give an empty list, which the viewer could not open. A plain name comes
    // back as one path, and the viewer itself reports a missing file.
    if (files.empty()) {
        showRefusal(process, "LIST", typed, "No file matches " + std::string(typed));
        return 1;
    }
    Viewer(process, std::move(files)).run();
    return 0;
}

}  // namespace quorvex::programs
