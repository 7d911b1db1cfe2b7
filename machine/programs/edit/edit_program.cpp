/*
 * Turns a command tail into one opened text and runs a full-screen editing loop on it.
 * editProgramMain checks the name, openText reads the file or gives a refusal, and Editor::run
 * then draws, waits for one input, handles it and scrolls until the user leaves or the frontend
 * goes away. Keys go through handle to save, move or edit; each change of the text passes
 * mayChange first and change afterwards, so cursor_, changed_ and wantedColumn_ stay in step with
 * the buffer. Unsaved text is given up only after a question, or put in a recovery file on a
 * hangup.
 */
#include "machine/programs/edit/edit_program.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/programs/edit/edit_buffer.h"
#include "machine/programs/files/file_access.h"
#include "machine/programs/screen/full_screen.h"
#include "machine/programs/screen/text_cells.h"
#include "machine/thousands.h"

namespace quorvex::programs {

namespace {

using pc::extendedKey;
namespace scan = pc::scan;

// These arrive as a key of one byte. The next four are the second byte of an extended key, after a
// NUL, so AltX (45) is not mistaken for a typed '-', which is also 45.
constexpr char Escape = 27, Enter = 13, Backspace = 8, CtrlS = 19;
constexpr char CtrlHome = 119, CtrlEnd = 117, F2 = 60, AltX = 45;

enum class Typing { Insert, Overwrite };
enum class Access { Edit, ViewOnly };

// What opening a name found: the text to edit, or why it is refused.
struct OpenedText {
    // Empty exactly when the file is refused: editProgramMain tests this, not the refusal text,
    // before it makes an Editor.
    std::optional<EditBuffer> buffer;
    Access access = Access::Edit;
    bool newFile = false;
    std::string refusal;
    std::string hostName;  // the file's own name (as typed, for a new file)
};

// Where text not saved goes when the program is ended under EDIT with no one to ask: beside
// the file, its host name with ".save" added, as other editors do.
constexpr std::string_view RecoverySuffix = ".save";

// For "C:\DOCS\LETTER.TXT" with the host name "Letter.txt" this gives "C:\DOCS\Letter.txt.save".
// With no backslash, find_last_of gives npos, npos + 1 wraps to 0, and the directory part is
// empty.
std::string recoveryPath(const std::string& shown, const std::string& hostName) {
    return shown.substr(0, shown.find_last_of('\\') + 1) + hostName + std::string(RecoverySuffix);
}

std::string sizeText(std::uint64_t bytes) {
    return withThousands(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// `path` as typed, so a new file gets the name's case as typed; `shown` is the full path.
OpenedText openText(dos::Process& process, const std::string& path, const std::string& shown) {
    dos::Dos& dos = process.dos();
    OpenedText opened;
    try {
        std::optional<dos::DirectoryEntry> entry = dos.stat(path);
        if (!entry) {
            opened.buffer.emplace();
            opened.newFile = true;
            // The part after the last separator: "docs\Letter.txt" gives "Letter.txt". A bare name
            // has none, so npos + 1 wraps to 0 and the whole of it is kept.
            opened.hostName = path.substr(path.find_last_of("\\/:") + 1);
            return opened;
        }
        opened.hostName = entry->longName.empty() ? entry->name : entry->longName;
        if (entry->attributes.directory) {
            opened.refusal = shown + " is a directory, not a file";
            return opened;
        }
        // Checked before the read, so an oversized file is never loaded. A file of exactly
        // MaxEditBytes still opens.
        if (entry->size > MaxEditBytes) {
            opened.refusal = shown + " is too large to edit (" + sizeText(entry->size) +
                             "; at most " + sizeText(MaxEditBytes) + ")";
            return opened;
        }
        std::string bytes =
            readWholeFile(dos, path, EditBuffer::roomFor(static_cast<std::size_t>(entry->size)));
        if (std::memchr(bytes.data(), '\0', bytes.size())) {
            opened.refusal = shown + " holds NUL bytes: not a text file, not opened";
            return opened;
        }
        // Comes after every refusal, so a refused file leaves the buffer empty. The string is
        // moved, which hands its spare room to EditBuffer as the first gap.
        opened.buffer.emplace(std::move(bytes));
        bool systemFile = entry->attributes.system || entry->attributes.readOnly;
        opened.access = systemFile ? Access::ViewOnly : Access::Edit;
    } catch (const Failure& failure) {
        opened.refusal = "Cannot open " + shown + ": " + failureText(failure.code());
    }
    return opened;
}

class Editor {
  public:
    // `opened` must hold a buffer. The recovery path is built from the member shown_, because the
    // parameter has been moved from by then; members are initialised in the order they are
    // declared, so shown_ has to stay declared above recovery_.
    Editor(dos::Process& process, std::string path, std::string shown, OpenedText opened)
        : process_(process),
          inputs_(process, Pointer::Used),
          path_(std::move(path)),
          shown_(std::move(shown)),
          buffer_(std::move(*opened.buffer)),
          access_(opened.access),
          newFile_(opened.newFile),
          recovery_(recoveryPath(shown_, opened.hostName)) {
        if (access_ == Access::ViewOnly) say(shown_ + " is read-only: open for viewing only");
        if (newFile_) say("New file: it is made when saved (F2)");
        // Said last because say keeps only one message: this one replaces the read-only or
        // new-file notice, which the title row shows anyway.
        if (recoveryWaiting())
            say("Text not saved when EDIT was ended is in " + opened.hostName +
                    std::string(RecoverySuffix),
                colour::Problem);
    }

    void run() {
        // Lives as long as the loop, so its destructor restores the screen on a normal return and
        // when an exception leaves run.
        FullScreen screen(process_);
        process_.video().setCursorVisible(true);
        for (bool editing = true; editing;) {
            draw();
            ProgramInput input;
            try {
                input = inputs_.next();
            } catch (const Interrupted&) {
                // Ending here would throw the text away unasked.
                say("Ctrl+C does not leave EDIT: Esc does, asking first");
                // Skips the clearing of message_ below, so the next draw shows the notice just
                // set.
                continue;
            } catch (const FrontendClosed& closed) {
                if (closed.way == FrontendClosed::Way::HungUp) {
                    putTextAside();
                    // The exception goes on to the caller after the text is put aside, since the
                    // program has to end. One thrown out of leave() passes the handlers here by,
                    // and leave has already put the text aside itself.
                    throw;
                }
                // The window's close asks as Esc does; going back to the text cancels it.
                if (leave()) throw;
                continue;
            }
            // Cleared before the input is handled, not after, so a message that the key itself
            // causes is still there for the next draw.
            message_.clear();
            if (input.kind == ProgramInput::Kind::Click) {
                place(input.row, input.column);
            } else {
                editing = handle(input.key);
            }
            keepCursorShown();
        }
    }

  private:
    // False when the key leaves the editor.
    bool handle(const std::string& key) {
        // The keys with a meaning of their own are tested first, as F2 and Alt+X also have the
        // two-byte form that would otherwise go to move, which ignores them.
        if (key == std::string(1, Escape) || key == extendedKey(AltX)) return !leave();
        if (key == extendedKey(F2) || key == std::string(1, CtrlS)) {
            save();
        } else if (key.size() == 2 && key[0] == '\0') {
            move(key[1]);
        } else if (key.size() == 1) {
            edit(key[0]);
        }
        return true;
    }

    // Cases that break set a new wanted column at the end; those that return do not. So Up and
    // Down through a short line come back to the old column in a longer one.
    void move(char scanCode) {
        std::size_t lastLine = buffer_.lineCount() - 1;
        switch (scanCode) {
            case scan::Up:
                if (cursor_.line > 0) moveToLine(cursor_.line - 1);
                return;
            case scan::Down:
                if (cursor_.line < lastLine) moveToLine(cursor_.line + 1);
                return;
            case scan::PageUp:
                top_ -= std::min<std::size_t>(top_, TextRows);
                moveToLine(cursor_.line - std::min<std::size_t>(cursor_.line, TextRows));
                return;
            case scan::PageDown:
                top_ = std::min(top_ + TextRows, lastLine);
                moveToLine(std::min(cursor_.line + TextRows, lastLine));
                return;
            case scan::Left:
                if (cursor_.index > 0) {
                    --cursor_.index;
                } else if (cursor_.line > 0) {
                    // The index npos is beyond any line, so clamp brings it back to the end of the
                    // line above.
                    cursor_ = buffer_.clamp({cursor_.line - 1, std::string::npos});
                }
                break;
            case scan::Right:
                if (cursor_.index < currentLine().size()) {
                    ++cursor_.index;
                } else if (cursor_.line < lastLine) {
                    cursor_ = {cursor_.line + 1, 0};
                }
                break;
            case scan::Home:
                cursor_.index = 0;
                break;
            case scan::End:
                cursor_.index = currentLine().size();
                break;
            case CtrlHome:
                cursor_ = {0, 0};
                break;
            case CtrlEnd:
                cursor_ = buffer_.clamp({lastLine, std::string::npos});
                break;
            case scan::Insert:
                typing_ = typing_ == Typing::Insert ? Typing::Overwrite : Typing::Insert;
                return;
            case scan::Delete:
                if (mayChange()) change(buffer_.deleteAt(cursor_));
                return;
            default:
                return;
        }
        rememberColumn();
    }

    void edit(char key) {
        // A plain char may be signed: 0x84 would then be -124 and fail the test for 32 and up, so
        // letters beyond ASCII could not be typed.
        auto byte = static_cast<unsigned char>(key);
        bool typed = byte >= 32 || key == '\t';
        if (!typed && key != Enter && key != Backspace) return;
        if (!mayChange()) return;
        if (key == Enter) {
            change(buffer_.splitLine(cursor_));
        } else if (key == Backspace) {
            change(buffer_.deleteBefore(cursor_));
        } else if (typing_ == Typing::Insert) {
            change(buffer_.insert(cursor_, key));
        } else {
            change(buffer_.overwrite(cursor_, key));
        }
    }

    // Has to be asked before the buffer is called, since the buffer knows nothing of read-only
    // files. It also keeps changed_ false for them, so leaving one never asks.
    bool mayChange() {
        if (access_ == Access::Edit) return true;
        process_.bell();
        say(shown_ + " is read-only: it cannot be changed here");
        return false;
    }

    // Takes the position returned by an edit already made in the buffer; the column is worked out
    // from the line as it is now.
    void change(TextPosition cursor) {
        cursor_ = cursor;
        changed_ = true;
        rememberColumn();
    }

    std::string_view currentLine() const { return buffer_.line(cursor_.line); }

    void moveToLine(std::size_t line) {
        cursor_.line = line;
        cursor_.index = indexAtColumn(currentLine(), wantedColumn_);
    }

    void rememberColumn() { wantedColumn_ = displayColumn(currentLine(), cursor_.index); }

    // A click in the text puts the cursor on the byte under it.
    void place(int row, int column) {
        if (row < FirstTextRow || row >= FirstTextRow + TextRows) return;
        std::size_t line = top_ + static_cast<std::size_t>(row - FirstTextRow);
        cursor_.line = std::min(line, buffer_.lineCount() - 1);
        // The clicked column is kept even if the line is shorter, so Up and Down go on from there.
        // With left_ at 40, a click in column 6 wants column 45, counted from 0.
        wantedColumn_ = left_ + column - 1;
        cursor_.index = indexAtColumn(currentLine(), wantedColumn_);
    }

    void keepCursorShown() {
        if (cursor_.line < top_) top_ = cursor_.line;
        if (cursor_.line >= top_ + TextRows) top_ = cursor_.line - TextRows + 1;
        int column = displayColumn(currentLine(), cursor_.index);
        if (column < left_ || column >= left_ + ScreenColumns)
            left_ = std::max(0, column - ScreenColumns / 2);
    }

    bool save() {
        if (access_ == Access::ViewOnly) {
            process_.bell();
            say(shown_ + " is read-only: it cannot be saved");
            return false;
        }
        // A view into the buffer, valid until the next edit; nothing below edits before its size
        // is used in the message.
        std::string_view bytes = buffer_.bytes();
        try {
            writeWholeFile(process_.dos(), path_, bytes);
        } catch (const Failure& failure) {
            process_.bell();
            say("Not saved: " + failureText(failure.code()) + ". The text is kept here.",
                colour::Problem);
            // changed_ stays true, so leaving asks again and a hangup still puts the text aside.
            return false;
        }
        changed_ = false;
        newFile_ = false;
        say("Saved " + shown_ + " (" + sizeText(bytes.size()) + ")");
        return true;
    }

    // True when the editor may end: nothing unsaved, or the user chose what to do with it.
    bool leave() {
        if (!changed_) return true;
        for (;;) {
            drawTitleRow();
            drawRow(process_, KeyRow, " Save changes (Y/N)?  Esc goes back to the text",
                    colour::Notice);
            // The second blank after the question mark, which is in column 20.
            process_.video().setCursor(KeyRow, 22);
            std::string key;
            try {
                key = inputs_.nextKey();
            } catch (const Interrupted&) {
                return false;  // as Esc: back to the text, nothing lost
            } catch (const FrontendClosed& closed) {
                if (closed.way == FrontendClosed::Way::HungUp) {
                    putTextAside();
                    throw;
                }
                continue;  // a second close while asking: the question stands
            }
            // A failed save gives false, so the editor stays open with the text and the reason.
            if (key == "y" || key == "Y") return save();
            if (key == "n" || key == "N") return true;
            if (key == std::string(1, Escape)) return false;
            process_.bell();
        }
    }

    bool recoveryWaiting() {
        try {
            return process_.dos().stat(recovery_).has_value();
        } catch (const Failure&) {
            // A failed look counts as no file: this only decides on a notice and must not keep the
            // editor from opening.
            return false;
        }
    }

    // With no one to ask (a hangup, SIGTERM), unsaved text is written beside the file, which
    // itself is left as it is.
    void putTextAside() {
        // Without edits nothing is written, so a recovery file from an earlier run is not replaced
        // by text that is already saved.
        if (!changed_) return;
        try {
            writeWholeFile(process_.dos(), recovery_, buffer_.bytes());
        } catch (const Failure&) {
            // Nothing more can be done with no one there.
        }
    }

    void say(std::string message, std::uint8_t messageColour = colour::Notice) {
        message_ = std::move(message);
        messageColour_ = messageColour;
    }

    void drawTitleRow() {
        std::string name = "EDIT  " + shown_ + (changed_ ? " *" : "");
        if (access_ == Access::ViewOnly) name += "  [Read-only]";
        if (newFile_) name += "  [New file]";
        std::string where = "Line " + withThousands(cursor_.line + 1) + "/" +
                            withThousands(buffer_.lineCount()) + "  Col " +
                            std::to_string(displayColumn(currentLine(), cursor_.index) + 1);
        if (access_ == Access::Edit) where += typing_ == Typing::Insert ? "  Ins" : "  Ovr";
        drawTitle(process_, name, where);
    }

    void draw() {
        drawTitleRow();
        for (int row = 0; row < TextRows; ++row) {
            std::size_t line = top_ + static_cast<std::size_t>(row);
            std::string cells;
            if (line < buffer_.lineCount()) {
                // Tabs are expanded before the cut because left_ counts screen columns, not bytes.
                // A line that ends left of left_ gives a blank row.
                cells = expandTabs(buffer_.line(line));
                cells.erase(0, std::min(cells.size(), static_cast<std::size_t>(left_)));
            }
            drawRow(process_, FirstTextRow + row, cells, colour::Text);
        }
        if (!message_.empty()) {
            drawRow(process_, KeyRow, " " + message_, messageColour_);
        } else {
            drawRow(process_, KeyRow,
                    " F2 Save  Esc Leave  Ins Insert/Overwrite  Ctrl+Home/End Top/Bottom",
                    colour::Keys);
        }
        // Screen columns count from 1: text column 45 with left_ 40 is 6. keepCursorShown has
        // already brought the cursor inside the window.
        int column = displayColumn(currentLine(), cursor_.index) - left_ + 1;
        process_.video().setCursor(FirstTextRow + static_cast<int>(cursor_.line - top_), column);
    }

    dos::Process& process_;
    ProgramInputs inputs_;
    std::string path_;   // as typed
    std::string shown_;  // the full DOS path
    EditBuffer buffer_;
    Access access_;
    bool newFile_;          // the file is made by the first save
    std::string recovery_;  // where the text goes when the program ends with it unsaved
    bool changed_ = false;  // edits not yet saved
    Typing typing_ = Typing::Insert;
    TextPosition cursor_;
    int wantedColumn_ = 0;  // the column Up and Down keep to
    std::size_t top_ = 0;   // the first line shown
    int left_ = 0;          // the first column shown
    std::string message_;   // shown on the key row until the next key
    std::uint8_t messageColour_ = colour::Notice;
};

}  // namespace

int editProgramMain(dos::Process& process, std::string_view commandTail) {
    std::string_view typed = tailName(commandTail);
    if (typed.empty()) {
        showRefusal(process, "EDIT", "", "Name a file to edit: EDIT name");
        return 1;
    }
    // Only the part after the last separator is tested for wildcards.
    std::string_view lastName = typed.substr(typed.find_last_of("\\/:") + 1);
    if (dos::hasWildcards(lastName)) {
        showRefusal(process, "EDIT", typed, "EDIT opens one file: name it without * or ?");
        return 1;
    }
    std::string path(typed);
    std::string shown;
    try {
        shown = process.dos().parse(typed).text();
    } catch (const Failure& failure) {
        showRefusal(process, "EDIT", typed,
                    "Cannot open " + std::string(typed) + ": " + failureText(failure.code()));
        return 1;
    }
    OpenedText opened = openText(process, path, shown);
    if (!opened.buffer) {
        showRefusal(process, "EDIT", shown, opened.refusal);
        return 1;
    }
    // `opened` is handed over whole and not used again. run may also end by an exception, and then
    // no exit code is returned here.
    Editor(process, path, shown, std::move(opened)).run();
    return 0;
}

}  // namespace quorvex::programs
