// DOS programs on the CPU: emulated MIPS on a real-mode register loop (median of 5 runs), the
// cost of one INT 21h call (a loop of them less the same loop without), and the CPU a program
// costs while it waits for a key: in INT 16h 00h, polling INT 16h 01h, and in HLT, or polls the
// retrace or the tick count (the goal for the waits: under 5% of one core); the frames a second
// of a mode 13h fill that waits for each retrace; and a program writing 1 MiB with INT 21h 40h
// against dd writing the same file.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/frontend.h"
#include "support.h"

namespace {

using quorvex::bench::Clock;

// mov bx,200; l: xor cx,cx; m: add ax,dx; xor si,ax; loop m; dec bx; jnz l; int 20h
const std::string RegisterLoop("\xbb\xc8\x00\x31\xc9\x01\xd0\x31\xc6\xe2\xfa\x4b\x75\xf5\xcd\x20",
                               16);
constexpr double RegisterLoopInstructions = 3 + 200.0 * (1 + 65536.0 * 3 + 2) + 1;
// 4 x 65536 calls of INT 21h 19h, and the same loop with a NOP for the call. (19h gives AL
// alone: 30h would set BX and CX, the loop's counters.)
const std::string DosCalls("\xbb\x04\x00\x31\xc9\xb4\x19\xcd\x21\xe2\xfa\x4b\x75\xf5\xcd\x20", 16);
const std::string NoCalls("\xbb\x04\x00\x31\xc9\xb4\x19\x90\xe2\xfb\x4b\x75\xf6\xcd\x20", 15);
constexpr double Calls = 4 * 65536.0;
// Waiting for a key: INT 16h 00h; polling INT 16h 01h; HLT for ever.
const std::string WaitKey("\xb4\x00\xcd\x16\xcd\x20", 6);
const std::string PollKey("\xb4\x01\xcd\x16\x74\xfa\xcd\x20", 8);
const std::string Halt("\xfb\xf4\xeb\xfd", 4);
// Waiting for the retrace at 3DAh for ever; polling the tick count at 0040:006C for ever.
const std::string RetracePoll("\xba\xda\x03\xec\xa8\x08\x74\xfb\xec\xa8\x08\x75\xfb\xeb\xf4", 15);
const std::string TickPoll(
    "\x31\xc0\x8e\xc0\x26\x8b\x1e\x6c\x04\x26\x3b\x1e\x6c\x04\x74\xf9\xeb\xf2", 18);
// Mode 13h: 140 frames, each after the start of a retrace, every pixel written with REP
// STOSW in the frame's colour; then text mode again.
const std::string RetraceFill(
    "\xb8\x13\x00\xcd\x10\xb8\x00\xa0\x8e\xc0\xba\xda\x03\x31\xdb\xec\xa8\x08\x75\xfb"
    "\xec\xa8\x08\x74\xfb\x31\xff\x89\xd8\x88\xc4\xb9\x00\x7d\xf3\xab\x43\x81\xfb\x8c"
    "\x00\x72\xe4\xb8\x03\x00\xcd\x10\xcd\x20",
    50);
constexpr double RetraceFrames = 140;
constexpr auto IdleSpan = std::chrono::seconds(3);
// Creates OUT.BIN (3Ch), writes 32 x 32 KiB to it (40h), closes it (3Eh): exit code 0.
const unsigned char WriteMiB[] = {0xb4, 0x3c, 0x31, 0xc9, 0xba, 0x2d, 0x01, 0xcd, 0x21, 0x72, 0x1d,
                                  0x89, 0xc3, 0xbe, 0x20, 0x00, 0xb4, 0x40, 0xb9, 0x00, 0x80, 0xba,
                                  0x00, 0x80, 0xcd, 0x21, 0x72, 0x0c, 0x4e, 0x75, 0xf1, 0xb4, 0x3e,
                                  0xcd, 0x21, 0xb8, 0x00, 0x4c, 0xcd, 0x21, 0xb8, 0x01, 0x4c, 0xcd,
                                  0x21, 'O',  'U',  'T',  '.',  'B',  'I',  'N',  0x00};
constexpr std::uintmax_t MiB = 1 << 20;

// Gives no input (or Ctrl+Break once at `breakAfter`); sleeps as asked; closes once the span is
// over.
class IdleFrontend final : public quorvex::Frontend {
  public:
    explicit IdleFrontend(Clock::duration span,
                          std::optional<Clock::duration> breakAfter = std::nullopt)
        : end_(Clock::now() + span) {
        if (breakAfter) breakAt_ = Clock::now() + *breakAfter;
    }
    std::optional<Clock::time_point> breakAt_;  // when Ctrl+Break comes, until it has
    quorvex::pc::Clock& clock() override { return clock_; }
    void present(const quorvex::pc::VideoMemory&, const quorvex::pc::PointerView&) override {}
    std::optional<quorvex::InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override {
        if (Clock::now() >= end_) {
            quorvex::InputEvent close;
            close.kind = quorvex::InputEvent::Kind::Close;
            return close;
        }
        if (breakAt_ && Clock::now() >= *breakAt_) {
            breakAt_.reset();
            quorvex::InputEvent pressed;
            pressed.kind = quorvex::InputEvent::Kind::Break;
            return pressed;
        }
        std::int64_t now = clock_.milliseconds();
        if (untilMs && *untilMs <= now) return std::nullopt;
        auto wake = untilMs
                        ? std::min(end_, Clock::now() + std::chrono::milliseconds(*untilMs - now))
                        : end_;
        std::this_thread::sleep_until(wake);
        return std::nullopt;
    }
    void tone(int, int) override {}
    void bell() override {}

  private:
    Clock::time_point end_;
    quorvex::pc::HostClock clock_;
};

std::filesystem::path withProgram(const std::string& bytes) {
    std::filesystem::path root = quorvex::bench::makeTemporaryDirectory("quorvex-dos-bench");
    std::ofstream(root / "P.COM", std::ios::binary) << bytes;
    return root;
}

double runSeconds(const std::filesystem::path& root) {
    auto start = Clock::now();
    quorvex::bench::runLine(root, "P");
    return quorvex::bench::secondsSince(start);
}

double medianSeconds(const std::string& program) {
    std::filesystem::path root = withProgram(program);
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) times.push_back(runSeconds(root));
    std::filesystem::remove_all(root);
    return quorvex::bench::spreadOf(times).median;
}

double cpuSecondsOfThisProcess() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void idleRow(const char* what, const std::string& program) {
    std::filesystem::path root = withProgram(program);
    IdleFrontend frontend(IdleSpan);
    double cpuBefore = cpuSecondsOfThisProcess();
    auto start = Clock::now();
    try {
        quorvex::bench::runLine(frontend, root, "P");
    } catch (const quorvex::FrontendClosed&) {
    }
    double wall = quorvex::bench::secondsSince(start);
    double share = (cpuSecondsOfThisProcess() - cpuBefore) / wall * 100;
    std::printf("dos_programs: idle %s: %.2f%% of a core over %.1f s (goal < 5%%)\n", what, share,
                wall);
    std::filesystem::remove_all(root);
}

void writeRow() {
    std::filesystem::path root =
        withProgram(std::string(reinterpret_cast<const char*>(WriteMiB), sizeof WriteMiB));
    std::filesystem::path written = root / "OUT.BIN";
    quorvex::bench::runOurs(root, "P");
    std::error_code error;
    if (std::filesystem::file_size(written, error) != MiB) {
        std::printf(
            "dos_programs: 1 MiB with INT 21h 40h: not written (the kernel serves no "
            "3Ch/40h yet)\n");
        std::filesystem::remove_all(root);
        return;
    }
    auto comparison = quorvex::bench::compare(
        [&] { return quorvex::bench::runOurs(root, "P"); },
        [&] {
            return quorvex::bench::runProcess({"dd", "if=/dev/zero", "of=" + written.string(),
                                               "bs=32768", "count=32", "status=none"});
        },
        [&](quorvex::bench::Side) { std::filesystem::remove(written, error); });
    quorvex::bench::printRow("dos_programs", "1 MiB with INT 21h 40h", comparison, "a DOS program",
                             "dd", 0);
    std::filesystem::remove_all(root);
}

// How long a program in `cli; jmp $` runs on after Ctrl+Break.
void breakRow() {
    std::filesystem::path root = withProgram(std::string("\xfa\xeb\xfe", 3));
    constexpr auto BreakAfter = std::chrono::milliseconds(500);
    IdleFrontend frontend(std::chrono::seconds(10), BreakAfter);
    auto start = Clock::now();
    try {
        quorvex::bench::runLine(frontend, root, "P");
    } catch (const quorvex::FrontendClosed&) {
        std::printf("dos_programs: Ctrl+Break: the program was not stopped\n");
        std::filesystem::remove_all(root);
        return;
    }
    double after =
        quorvex::bench::secondsSince(start) - std::chrono::duration<double>(BreakAfter).count();
    std::printf(
        "dos_programs: Ctrl+Break stops a program in cli; jmp $ after %.1f ms (goal < 1 s)\n",
        after * 1000);
    std::filesystem::remove_all(root);
}

}  // namespace

int main() {
    double loop = medianSeconds(RegisterLoop);
    std::printf("dos_programs: register loop: %.1f emulated MIPS (%.3f s, median of 5)\n",
                RegisterLoopInstructions / loop / 1e6, loop);
    double calls = medianSeconds(DosCalls), none = medianSeconds(NoCalls);
    std::printf("dos_programs: one INT 21h call: %.0f ns (%.3f s with the calls, %.3f s without)\n",
                (calls - none) / Calls * 1e9, calls, none);
    writeRow();
    breakRow();
    idleRow("in INT 16h 00h", WaitKey);
    idleRow("polling INT 16h 01h", PollKey);
    idleRow("in HLT", Halt);
    idleRow("polling the retrace at 3DAh", RetracePoll);
    idleRow("polling the tick count", TickPoll);
    double fill = medianSeconds(RetraceFill);
    std::printf(
        "dos_programs: mode 13h filled after each retrace: %.1f frames a second "
        "(goal 70, the retrace's rate; %.3f s for %.0f, median of 5)\n",
        RetraceFrames / fill, fill, RetraceFrames);
    std::printf("dos_programs: peak memory %.1f MB\n", quorvex::bench::peakMegabytes(RUSAGE_SELF));
    return 0;
}
