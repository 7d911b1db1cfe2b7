// SEARCH through the whole shell over a tree of 100,000 files in 1,000 directories: drive C:
// picked (its root's panel filtered, the root holding more than a panel does), [SEARCH]
// clicked, "*.TXT" typed; from the Enter that starts it to the moment the
// click prompt waits, every page of the listing let through with a key, against
// `find -iname '*.txt'` over the same tree in the same run. The front end answers what the
// screen asks, on the host's clock, and shows nothing. Prints the ratio's median and spread
// (the goal is at most 1) and the frames the machine showed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "shell/run_program.h"
#include "support.h"

namespace {

namespace bench = quorvex::bench;
using namespace quorvex;

// Answers each wait by what the screen shows: the drive, the button, the pattern, a key for
// each page; notes when the search began and when the click prompt waited, then closes.
class ScreenAnswers final : public Frontend {
  public:
    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory& video, const pc::PointerView&) override {
        video_ = &video;
        ++presents;
    }
    void tone(int, int) override {}
    void bell() override {}

    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override {
        if (!pending_.empty()) return next();
        std::int64_t now = clock_.milliseconds();
        if (untilMs && *untilMs <= now) return std::nullopt;  // a poll
        if (!video_) throw bench::NoInputLeft("nothing shown yet");
        readScreen();
        if (shows("LEFT CLICK TO CONTINUE")) {
            ended = bench::Clock::now();
            return event(InputEvent::Kind::Close);
        }
        if (shows("Press any key to continue")) {
            pending_.push_back(key(" "));
        } else if (shows("ENTER FILE/S TO BE FOUND")) {
            for (char character : std::string("*.TXT")) pending_.push_back(key({character}));
            pending_.push_back(key("\r"));
            typing_ = true;
        } else if (shows("TOO MANY FILES!")) {
            // The root's thousand directories are more than a panel holds: a filter.
            for (char character : std::string("*.TXT\r")) pending_.push_back(key({character}));
        } else if (int row = rowShowing("[SEARCH]"); row > 0 && !clicked_) {
            clicked_ = true;
            click(row, static_cast<int>(text(row).find("[SEARCH]")) + 2);
        } else if (shows("THE OPTIONS WILL RUN IF LOCATED") && !pickedDrive_) {
            pickedDrive_ = true;
            click(18, 3 + 3 * ('C' - 'A'));
        } else if (untilMs) {
            // A timed wait with nothing to answer (a click's pause): it passes.
            return std::nullopt;
        } else {
            std::string screen = "no answer for the screen:\n";
            for (int at = 1; at <= video_->rows(); ++at) screen += text(at) + "\n";
            throw bench::NoInputLeft(screen);
        }
        return next();
    }

    int presents = 0;
    bench::Clock::time_point started{}, ended{};

  private:
    static InputEvent event(InputEvent::Kind kind) {
        InputEvent made;
        made.kind = kind;
        return made;
    }
    static InputEvent key(std::string text) {
        InputEvent made;
        made.key = std::move(text);
        return made;
    }
    void click(int row, int column) {
        InputEvent press = event(InputEvent::Kind::Press);
        press.button = 1;
        press.cell = {row, column};
        InputEvent release = event(InputEvent::Kind::Release);
        release.button = 1;
        release.cell = {row, column};
        pending_.push_back(press);
        pending_.push_back(release);
    }
    InputEvent next() {
        InputEvent taken = pending_.front();
        pending_.erase(pending_.begin());
        // The search starts with the Enter that ends the pattern.
        if (typing_ && taken.key == "\r") {
            typing_ = false;
            started = bench::Clock::now();
        }
        return taken;
    }
    // The screen's text, read again only when its cells changed: reading it for each question
    // the front end asks at each wait would be counted in the search's time.
    void readScreen() {
        if (!rows_.empty() && read_ == video_->generation()) return;
        read_ = video_->generation();
        rows_.resize(static_cast<std::size_t>(video_->rows()));
        for (int row = 1; row <= video_->rows(); ++row) {
            std::string& line = rows_[static_cast<std::size_t>(row - 1)];
            line.clear();
            for (int column = 1; column <= video_->columns(); ++column)
                line.push_back(static_cast<char>(video_->cell(row, column).character));
        }
    }
    const std::string& text(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
    int rowShowing(const std::string& wanted) const {
        for (int row = 1; row <= static_cast<int>(rows_.size()); ++row)
            if (text(row).find(wanted) != std::string::npos) return row;
        return 0;
    }
    bool shows(const std::string& wanted) const { return rowShowing(wanted) > 0; }

    pc::HostClock clock_;
    const pc::VideoMemory* video_ = nullptr;
    std::vector<std::string> rows_;  // the screen as the last wait read it
    std::uint64_t read_ = 0;         // the video's generation then
    std::vector<InputEvent> pending_;
    bool pickedDrive_ = false, clicked_ = false, typing_ = false;
};

struct SearchRun {
    double seconds = 0;
    int presents = 0;
};

SearchRun searchThroughTheShell(const std::filesystem::path& root) {
    ScreenAnswers frontend;
    Machine machine(frontend, dos::defaultDriveConfig(root), standInPrograms());
    try {
        runProgram(machine);
    } catch (const FrontendClosed&) {
        // The close after the click prompt.
    }
    if (frontend.ended == bench::Clock::time_point{} ||
        frontend.started == bench::Clock::time_point{}) {
        std::fprintf(stderr, "the search did not reach the click prompt\n");
        std::exit(1);
    }
    return {bench::secondsBetween(frontend.started, frontend.ended), frontend.presents};
}

}  // namespace

int main() {
    std::filesystem::path root = bench::makeSearchTree();
    std::printf("shell_search: %d files in %d directories; load average %.1f\n",
                bench::SearchTreeDirectories * bench::SearchTreeFilesEach,
                bench::SearchTreeDirectories, bench::loadAverage());
    int presents = 0;
    bench::Comparison comparison = bench::compare(
        [&] {
            SearchRun run = searchThroughTheShell(root);
            presents = run.presents;
            return bench::Run{run.seconds, 0};
        },
        [&] {
            return bench::runProcess({"find", root.string(), "-iname", "*.txt"});
        });
    std::filesystem::remove_all(root);
    bench::printRow("shell_search", "SEARCH *.TXT through the shell, Enter to the click prompt",
                    comparison, "SEARCH", "find -iname", 1);
    std::printf("shell_search: %d frames shown in the last run\n", presents);
    return 0;
}
