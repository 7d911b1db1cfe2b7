// What an idle Quorvex costs in a window: the real binary with --window on a virtual X
// display (Xvfb), left alone at the drive screen and then at a file panel, its CPU time and
// wake-ups (every thread's) read from /proc; and how long it takes from start to the first
// frame and from a click to the panel. The goal is at most 0.1% of one core in both places.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "support.h"

namespace {

using quorvex::bench::Clock;
using quorvex::bench::cpuSeconds;
using quorvex::bench::peakMemory;
// Drives two child processes, an X server and the program under test, and judges the program only
// from outside, by its window events, its pixels and its process counters. startDisplay provides
// the X connection that the later steps share: mappedWindow waits for the window, waitUntil polls
// rowsShow until the wanted pixels appear, and click sends the mouse input. The order in main
// matters, since events must be selected before the program starts and each idle sample is taken
// after a second of settling. A failed step leaves through fail with status 1.
constexpr auto IdleSpan = std::chrono::seconds(10);
constexpr auto StateLimit = std::chrono::seconds(60);
constexpr unsigned long TitleYellow = 0xFFFF55;  // the panel title on row 1

// In the parent this returns the child's pid, or -1 when fork fails. The child callback is
// expected to end in an exec, which returns only on failure; status 127 then marks a program that
// could not be started.
pid_t spawn(const std::function<void()>& child) {
    pid_t pid = fork();
    if (pid == 0) {
        child();
        _exit(127);
    }
    return pid;
}

// A virtual display of its own; none when Xvfb is missing or will not start.
struct VirtualDisplay {
    // Nothing here is released by a destructor: main, or fail on the error path, closes the
    // connection and ends the server.
    pid_t pid = -1;
    std::string name;
    Display* display = nullptr;
};

std::optional<VirtualDisplay> startDisplay() {
    for (int number = 90; number < 110; ++number) {
        // An existing socket marks the number as taken by another server, so the next one is
        // tried.
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) continue;
        VirtualDisplay virtualDisplay;
        virtualDisplay.name = ":" + std::to_string(number);
        virtualDisplay.pid = spawn([&] {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", virtualDisplay.name.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
        });
        // Up to 100 tries 50 ms apart give the server about 5 seconds to accept a connection;
        // XOpenDisplay returns null until it does.
        for (int attempt = 0; attempt < 100 && !virtualDisplay.display; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A server that has already exited, for instance because Xvfb is not installed, ends
            // the wait early.
            if (waitpid(virtualDisplay.pid, nullptr, WNOHANG) == virtualDisplay.pid) break;
            virtualDisplay.display = XOpenDisplay(virtualDisplay.name.c_str());
        }
        if (virtualDisplay.display) return virtualDisplay;
        kill(virtualDisplay.pid, SIGKILL);
        waitpid(virtualDisplay.pid, nullptr, 0);
    }
    return std::nullopt;
}

// Switches back in of every thread: SDL's and the GL driver's threads count too.
long long contextSwitches(pid_t pid) {
    long long switches = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // The match is anchored at position 0 because the first name is also the tail of the
            // second.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stoll(line.substr(line.find(':') + 1));
        }
    }
    return switches;
}

struct Idle {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
};

// Blocks for the whole span and returns the difference of two readings, so start-up cost is left
// out.
Idle idle(pid_t pid) {
    double cpuBefore = cpuSeconds(pid);
    long long switchesBefore = contextSwitches(pid);
    auto started = Clock::now();
    std::this_thread::sleep_for(IdleSpan);
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // Divides by the time measured, not the nominal span, as a sleep may overrun. Over 10 s, 0.02
    // s of CPU time gives 0.2%, and the 0.1% goal allows 0.01 s.
    return Idle{(cpuSeconds(pid) - cpuBefore) / seconds * 100.0,
                static_cast<double>(contextSwitches(pid) - switchesBefore) / seconds};
}

// Waits for a top-level window to be mapped on the display.
std::optional<Window> mappedWindow(Display* display, Clock::time_point deadline) {
    // XPending does not block, which lets the deadline be checked between events. Events other
    // than MapNotify are dropped.
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) return event.xmap.window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

// Whether some pixel of the window's rows [top, bottom) has the colour (any non-black colour
// when none is given).
bool rowsShow(Display* display, Window window, int top, int bottom,
              std::optional<unsigned long> colour) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    // XGetImage raises an X error for a rectangle reaching outside the window, so the range is cut
    // to its height; a caller can pass a large bottom to mean all rows.
    bottom = std::min(bottom, attributes.height);
    if (bottom <= top) return false;
    XImage* image = XGetImage(display, window, 0, top, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int y = 0; y < bottom - top && !found; ++y) {
        for (int x = 0; x < attributes.width && !found; ++x) {
            // Keeps the 24 colour bits, so that padding bits cannot affect the comparison.
            unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            found = colour ? pixel == *colour : pixel != 0;
        }
    }
    XDestroyImage(image);
    return found;
}

// The condition is tried about every 2 ms, so a time taken after it returns includes up to one
// pause and the cost of the check itself.
bool waitUntil(const std::function<bool()>& condition, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Whole window pixels per unit of a 640-wide screen: 1920 gives 3, 1919 gives 2, and anything
// narrower than 640 still gives 1.
int windowScale(Display* display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    return std::max(1, attributes.width / 640);
}

void click(Display* display, Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child;
    // XTest moves the pointer in root coordinates, while the callers think in window coordinates.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // The requests sit in Xlib's buffer until flushed; without this the click could wait for some
    // later call.
    XFlush(display);
}

int fail(const char* message, pid_t program, VirtualDisplay& display) {
    std::fprintf(stderr, "idle_cpu_window: %s\n", message);
    // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
    // signal.
    if (program > 0) kill(program, SIGKILL);
    XCloseDisplay(display.display);
    kill(display.pid, SIGTERM);
    return 1;
}

}  // namespace

int main() {
    std::optional<VirtualDisplay> display = startDisplay();
    if (!display) {
        std::printf("idle_cpu_window: skipped, no virtual display (Debian package xvfb)\n");
        // A missing display counts as a skip, not a failure, hence status 0.
        return 0;
    }
    // Selected and flushed before the program starts, or its MapNotify could be missed and
    // mappedWindow would run to its deadline.
    XSelectInput(display->display, DefaultRootWindow(display->display), SubstructureNotifyMask);
    XFlush(display->display);

    std::filesystem::path directory = quorvex::bench::makeTemporaryDirectory("quorvex-idle");
    for (int index = 0; index < 40; ++index)
        std::ofstream(directory / ("file" + std::to_string(index) + ".txt")) << "text\n";

    // Taken before the fork, so process start and loading count towards the first frame.
    auto launched = Clock::now();
    pid_t program = spawn([&] {
        if (chdir(directory.c_str()) != 0) _exit(126);
        setenv("DISPLAY", display->name.c_str(), 1);
        // With these two inherited, SDL could open on the user's own desktop or with another
        // driver instead of the virtual display.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("QUORVEX_DRIVES");
        execl(QUORVEX_BINARY, QUORVEX_BINARY, "--window", static_cast<char*>(nullptr));
    });
    auto window = mappedWindow(display->display, launched + StateLimit);
    if (!window) return fail("no window was mapped", program, *display);
    // Any non-black pixel counts as drawn. The deadline runs from the launch, so mapping and
    // drawing share one 60 s limit.
    bool drawn =
        waitUntil([&] { return rowsShow(display->display, *window, 0, 4000, std::nullopt); },
                  launched + StateLimit);
    if (!drawn) return fail("the drive screen was never drawn", program, *display);
    double firstFrameMs =
        std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    int scale = windowScale(display->display, *window);
    // The fonts, the window and the first frame are done; let the rest settle.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Idle atDrives = idle(program);

    auto clicked = Clock::now();
    // The position is in unscaled units, and half the scale aims at the middle of the enlarged
    // pixel: at scale 3 this is (205, 421).
    click(display->display, *window, 68 * scale + scale / 2, 140 * scale + scale / 2);  // [C]
    // Only the top 8 unscaled pixel rows are searched, 24 at scale 3, so yellow further down
    // cannot pass for the title.
    bool panel =
        waitUntil([&] { return rowsShow(display->display, *window, 0, 8 * scale, TitleYellow); },
                  clicked + StateLimit);
    if (!panel) return fail("the panel never appeared", program, *display);
    double panelMs = std::chrono::duration<double, std::milli>(Clock::now() - clicked).count();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Idle atPanel = idle(program);
    // Asked for while the program still runs; after the waitpid below, its pid no longer names it.
    std::string memory = peakMemory(program);

    std::printf("idle_cpu_window: start to the first frame %.0f ms (scale %d)\n", firstFrameMs,
                scale);
    std::printf("idle_cpu_window: click on [C] to the panel %.0f ms\n", panelMs);
    std::printf(
        "idle_cpu_window: idle at the drive screen %.3f%% of one core, %.1f wake-ups a second "
        "(goal at most 0.1%%)\n",
        atDrives.cpuPercent, atDrives.wakeUpsPerSecond);
    std::printf(
        "idle_cpu_window: idle at a file panel    %.3f%% of one core, %.1f wake-ups a second "
        "(goal at most 0.1%%)\n",
        atPanel.cpuPercent, atPanel.wakeUpsPerSecond);
    std::printf("idle_cpu_window: peak memory %s\n", memory.c_str());

    kill(program, SIGTERM);
    // Waiting here means the program is gone before its display is closed and its working
    // directory removed.
    waitpid(program, nullptr, 0);
    XCloseDisplay(display->display);
    kill(display->pid, SIGTERM);
    waitpid(display->pid, nullptr, 0);
    std::filesystem::remove_all(directory);
    // Compares the unrounded figures, so 0.1004 prints as 0.100 and still fails.
    return atDrives.cpuPercent <= 0.1 && atPanel.cpuPercent <= 0.1 ? 0 : 1;
}
