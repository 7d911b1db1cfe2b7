// MORE: text a screen at a time, "-- More --" and a key between screens.
#include <string>
#include <vector>

#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/pager.h"
#include "machine/programs/text/text_files.h"
#include "machine/programs/text/text_programs.h"

namespace quorvex::programs {

namespace {
// Collects the files named in the command tail, or falls back to standard input, and feeds their
// lines through one Pages object. That object expands the tabs, asks its counter whether the next
// line still fits, and waits for a key when it does not.
constexpr std::size_t TabWidth = 8;
constexpr std::string_view MorePrompt = "-- More --";

std::string withTabsExpanded(std::string_view text) {
    std::string result;
    for (char character : text) {
        if (character != '\t') {
            result.push_back(character);
            continue;
        }
        // A tab at column 2 adds 6 blanks, one at column 8 adds a full 8. This works because
        // `result` holds one byte per column.
        result.append(TabWidth - result.size() % TabWidth, ' ');
    }
    return result;
}

class Pages {
  public:
    explicit Pages(dos::Process& process)
        : process_(process), counter_(process.video().rows(), process.video().columns()) {}

    void show(const std::string& line) {
        std::string text = withTabsExpanded(line);
        // Written to a file, nothing waits for a reader.
        if (counter_.pauseBefore(text.size()) && !process_.outputRedirected()) pause();
        process_.writeOutput(text);
        process_.writeOutput("\r\n");
    }

  private:
    void pause() {
        pc::Teletype& screen = process_.teletype();
        screen.write(MorePrompt);
        process_.waitKey();
        // Wipes the prompt with blanks and returns to the left edge, so the next line of text
        // starts where the prompt stood.
        screen.write("\r" + std::string(MorePrompt.size(), ' ') + "\r");
    }

    dos::Process& process_;
    interpreter::PageCounter counter_;
};

void showAll(Pages& pages, interpreter::TextInput& input) {
    while (auto line = input.next()) pages.show(line->text);
}
}  // namespace

int moreMain(dos::Process& process, std::string_view commandTail) {
    // Names are resolved before any text is shown, so a bad switch or name ends the program
    // without partial output.
    std::vector<std::string> files;
    for (const std::string& word : interpreter::splitArguments(commandTail)) {
        if (word.empty()) continue;
        if (word.front() == '/') {
            process.teletype().write("Invalid switch - " + word + "\r\n");
            return 1;
        }
        try {
            for (std::string& file : typedFiles(process.dos(), word))
                files.push_back(std::move(file));
        } catch (const Failure& failure) {
            reportFileFailure(process, failure.code(), word);
            return 1;
        }
    }
    // Shared by all the files, so the line count runs on from one file into the next.
    Pages pages(process);
    if (files.empty()) {
        interpreter::TextInput input(process);
        showAll(pages, input);
        return 0;
    }
    for (const std::string& file : files) {
        try {
            readFromFile(process, file,
                         [&](interpreter::TextInput& input) { showAll(pages, input); });
        } catch (const Failure& failure) {
            reportFileFailure(process, failure.code(), file);
            return 1;
        }
    }
    return 0;
}

}  // namespace quorvex::programs
