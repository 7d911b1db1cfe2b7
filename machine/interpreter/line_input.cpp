#include "machine/interpreter/line_input.h"

#include "machine/dos/process.h"

namespace quorvex::interpreter {

namespace {
constexpr char Enter = 13, Backspace = 8, Escape = 27;

// The line being typed and where it stands on the screen. The line's first cell is kept as
// a distance from the screen's first cell, so it stays right when the teletype scrolls.
class LineEditor {
  public:
    LineEditor(dos::Process& process, CommandHistory& history)
        : process_(process),
          video_(process.video()),
          history_(history),
          recalled_(history.lines().size()) {
        origin_ = here();
    }

    std::string read() {
        for (;;) {
            std::string key;
            try {
                key = process_.waitKey();
            } catch (const Interrupted&) {
                moveTo(line_.size());  // ^C goes after the text
                throw;
            }
            if (key.size() == 2 && key.front() == '\0') {
                extendedKey(key.back());
                continue;
            }
            if (key.size() != 1) continue;
            char character = key.front();
            if (character == Enter) {
                moveTo(line_.size());
                process_.teletype().write("\r\n");
                history_.add(line_);
                return line_;
            }
            if (character == Backspace) {
                if (cursor_ == 0) continue;
                --cursor_;
                line_.erase(cursor_, 1);
                redrawFrom(cursor_);
            } else if (character == Escape) {
                moveTo(line_.size());
                process_.teletype().write("\\\r\n");
                line_.clear();
                cursor_ = shown_ = 0;
                origin_ = here();
            } else if (static_cast<unsigned char>(character) >= 32 && character != 127) {
                type(character);
            }
        }
    }

  private:
    // The cursor's cell as a distance from the screen's first cell.
    int here() const {
        return (video_.cursorRow() - 1) * video_.columns() + video_.cursorColumn() - 1;
    }

    void moveTo(std::size_t index) {
        int cell = origin_ + static_cast<int>(index);
        int columns = video_.columns();
        int row = cell / columns + 1, column = cell % columns + 1;
        if (row < 1) row = 1, column = 1;
        if (row > video_.rows()) row = video_.rows(), column = columns;
        video_.setCursor(row, column);
        cursor_ = index;
    }

    // Draws the line from `index` on, blanks what is left of a longer line drawn before, and
    // puts the cursor back at `cursor_`.
    void redrawFrom(std::size_t index) {
        std::size_t cursor = cursor_;
        moveTo(index);
        std::string text = line_.substr(index);
        if (shown_ > line_.size()) text.append(shown_ - line_.size(), ' ');
        process_.teletype().write(text);
        // A scroll moved the line up: where the writing ended tells by how much.
        origin_ = here() - static_cast<int>(index + text.size());
        shown_ = line_.size();
        moveTo(cursor);
    }

    void type(char character) {
        bool replaces = overtype_ && cursor_ < line_.size();
        if (!replaces && line_.size() >= CommandLineLength) {
            process_.bell();
            return;
        }
        if (replaces) {
            line_[cursor_] = character;
        } else {
            line_.insert(cursor_, 1, character);
        }
        ++cursor_;
        redrawFrom(cursor_ - 1);
    }

    void recall(std::size_t index) {
        recalled_ = index;
        line_ = index < history_.lines().size() ? history_.lines()[index] : std::string();
        cursor_ = line_.size();
        redrawFrom(0);
    }

    void extendedKey(char scanCode) {
        switch (scanCode) {
            case pc::scan::Left:
                if (cursor_ > 0) moveTo(cursor_ - 1);
                return;
            case pc::scan::Right:
                if (cursor_ < line_.size()) moveTo(cursor_ + 1);
                return;
            case pc::scan::Home:
                moveTo(0);
                return;
            case pc::scan::End:
                moveTo(line_.size());
                return;
            case pc::scan::Delete:
                if (cursor_ == line_.size()) return;
                line_.erase(cursor_, 1);
                redrawFrom(cursor_);
                return;
            case pc::scan::Insert:
                overtype_ = !overtype_;
                return;
            case pc::scan::Up:
                if (recalled_ > 0) recall(recalled_ - 1);
                return;
            case pc::scan::Down:
                if (recalled_ < history_.lines().size()) recall(recalled_ + 1);
                return;
            default:
                return;
        }
    }

    dos::Process& process_;
    pc::VideoMemory& video_;
    CommandHistory& history_;
    std::string line_;
    std::size_t cursor_ = 0;    // where the next character goes in the line
    std::size_t shown_ = 0;     // characters of the line on the screen now
    int origin_ = 0;            // the line's first cell
    bool overtype_ = false;     // Insert: typing replaces the character at the cursor
    std::size_t recalled_ = 0;  // the history line shown; the history's size: a new line
};
}  // namespace

void CommandHistory::add(const std::string& line) {
    if (line.empty() || (!lines_.empty() && lines_.back() == line)) return;
    if (lines_.size() == MostLines) lines_.erase(lines_.begin());
    lines_.push_back(line);
}

std::string readCommandLine(dos::Process& process, CommandHistory& history) {
    return LineEditor(process, history).read();
}

std::string readCommandLine(dos::Process& process) {
    CommandHistory none;
    return readCommandLine(process, none);
}

}  // namespace quorvex::interpreter
