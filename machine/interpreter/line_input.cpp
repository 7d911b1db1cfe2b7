#include "machine/interpreter/line_input.h"

#include <vector>

#include "machine/dos/process.h"
#include "machine/interpreter/name_completion.h"

namespace quorvex::interpreter {

namespace {
constexpr char Enter = 13, Backspace = 8, Escape = 27, Tab = 9;
constexpr char F1 = 59, F3 = 61;  // scan codes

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
            bool completing = key == std::string(1, Tab);
            if (!completing) completion_.clear();
            if (key.size() == 2 && key.front() == '\0') {
                extendedKey(key.back());
                continue;
            }
            if (key.size() != 1) continue;
            char character = key.front();
            if (completing) {
                complete();
                continue;
            }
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

    // A character typed over the one at the cursor, as F1 and F3 copy from the last line.
    void typeOver(char character) {
        if (cursor_ >= line_.size() && line_.size() >= CommandLineLength) return;
        if (cursor_ < line_.size()) {
            line_[cursor_] = character;
        } else {
            line_.push_back(character);
        }
        ++cursor_;
        redrawFrom(cursor_ - 1);
    }

    // Where the word before the cursor starts: after the last blank outside double quotes.
    std::size_t wordStart() const {
        std::size_t start = 0;
        bool quoted = false;
        for (std::size_t index = 0; index < cursor_; ++index) {
            if (line_[index] == '"') quoted = !quoted;
            if (!quoted && (line_[index] == ' ' || line_[index] == '\t')) start = index + 1;
        }
        return start;
    }

    // Tab: the word before the cursor becomes the first name it begins; Tab again, the next.
    void complete() {
        if (completion_.empty()) {
            completionStart_ = wordStart();
            std::string word = line_.substr(completionStart_, cursor_ - completionStart_);
            completion_ = completions(process_.dos(), word);
            completionNext_ = 0;
            completionEnd_ = cursor_;
            if (completion_.empty()) {
                process_.bell();
                return;
            }
        }
        const std::string& name = completion_[completionNext_];
        completionNext_ = (completionNext_ + 1) % completion_.size();
        std::string line = line_.substr(0, completionStart_) + name + line_.substr(completionEnd_);
        if (line.size() > CommandLineLength) {
            process_.bell();
            return;
        }
        line_ = line;
        completionEnd_ = completionStart_ + name.size();
        cursor_ = completionEnd_;
        redrawFrom(completionStart_);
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
            case F1:
                if (cursor_ < history_.last().size()) typeOver(history_.last()[cursor_]);
                return;
            case F3:
                while (cursor_ < history_.last().size()) typeOver(history_.last()[cursor_]);
                return;
            default:
                return;
        }
    }

    dos::Process& process_;
    pc::VideoMemory& video_;
    CommandHistory& history_;
    std::string line_;
    std::size_t cursor_ = 0;               // where the next character goes in the line
    std::size_t shown_ = 0;                // characters of the line on the screen now
    int origin_ = 0;                       // the line's first cell
    bool overtype_ = false;                // Insert: typing replaces the character at the cursor
    std::size_t recalled_ = 0;             // the history line shown; the history's size: a new line
    std::vector<std::string> completion_;  // the names Tab goes through, while it is pressed
    std::size_t completionNext_ = 0;       // the one the next Tab puts in
    std::size_t completionStart_ = 0;      // where the completed word starts in the line
    std::size_t completionEnd_ = 0;        // and ends
};
}  // namespace

std::string readCommandLine(dos::Process& process, CommandHistory& history) {
    return LineEditor(process, history).read();
}

std::string readCommandLine(dos::Process& process) {
    CommandHistory none;
    return readCommandLine(process, none);
}

}  // namespace quorvex::interpreter
