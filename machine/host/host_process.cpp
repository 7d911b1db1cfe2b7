#include "machine/host/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "machine/ascii.h"

extern char** environ;

namespace quorvex::host {

namespace {
// The terminal the program sees: what libvterm understands.
const char* const TerminalType = "TERM=xterm";

bool namesUtf8(std::string_view locale) {
    std::string text = lowerCase(locale);
    std::erase(text, '-');
    return text.find("utf8") != std::string::npos;
}

// The value of `name=` among `entries`, or "".
std::string_view valueOf(const std::vector<std::string>& entries, std::string_view name) {
    for (const std::string& entry : entries)
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string_view(entry).substr(name.size() + 1);
    return {};
}

// The terminal the program writes to decodes UTF-8, whatever the user's own terminal speaks,
// so the program's character set is UTF-8; its other locale categories stay the user's.
void speakUtf8(std::vector<std::string>& entries) {
    std::string all(valueOf(entries, "LC_ALL"));
    std::string ctype(valueOf(entries, "LC_CTYPE")), lang(valueOf(entries, "LANG"));
    std::string inForce = !all.empty() ? all : !ctype.empty() ? ctype : lang;
    if (namesUtf8(inForce)) return;
    std::erase_if(entries, [&](const std::string& entry) {
        // LC_ALL overrode every other category: LANG carries it for them instead.
        return entry.starts_with("LC_CTYPE=") ||
               (!all.empty() && (entry.starts_with("LC_") || entry.starts_with("LANG=")));
    });
    if (!all.empty()) entries.push_back("LANG=" + all);
    entries.emplace_back("LC_CTYPE=C.UTF-8");
}

std::vector<std::string> programEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        if (text.starts_with("TERM=") || text.starts_with("COLUMNS=") || text.starts_with("LINES="))
            continue;
        entries.emplace_back(text);
    }
    entries.emplace_back(TerminalType);
    speakUtf8(entries);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void startChild(const char* program, char* const* argv, char* const* envp,
                             const char* directory, int input, int output) {
    if (input >= 0 && ::dup2(input, 0) < 0) _exit(126);
    if (output >= 0 && ::dup2(output, 1) < 0) _exit(126);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU,
                       SIGWINCH, SIGCHLD, SIGALRM})
        ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::close_range(3, UINT_MAX, 0);
    if (::chdir(directory) != 0) _exit(126);
    ::execve(program, argv, envp);
    _exit(errno == ENOENT ? 127 : 126);
}
}  // namespace

bool hostMayExecute(const std::filesystem::path& program) {
    return ::access(program.c_str(), X_OK) == 0;
}

HostProcess::HostProcess(const HostCommand& command, int rows, int columns) {
    std::string program = command.program.string();
    std::string directory = command.directory.string();
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), command.arguments.begin(), command.arguments.end());
    std::vector<std::string> environmentTexts = programEnvironment();
    std::vector<char*> argv = pointers(argumentTexts), envp = pointers(environmentTexts);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int output[2] = {-1, -1};
    if (command.captureOutput && ::pipe2(output, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
        int error = errno;
        if (output[0] >= 0) ::close(output[0]), ::close(output[1]);
        throw std::system_error(error, std::generic_category(), "forkpty");
    }
    if (pid_ == 0)
        startChild(program.c_str(), argv.data(), envp.data(), directory.c_str(), command.input,
                   output[1]);
    if (output[1] >= 0) {
        ::close(output[1]);
        captured_ = output[0];
        ::fcntl(captured_, F_SETFL, ::fcntl(captured_, F_GETFL) | O_NONBLOCK);
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

HostProcess::~HostProcess() {
    if (!status_) {
        // The program's whole process group: what it started goes with it.
        ::kill(-pid_, SIGHUP);
        ::kill(pid_, SIGHUP);
        for (int wait = 0; wait < 20 && !status_; ++wait) {
            reap(WNOHANG);
            if (!status_) ::usleep(5000);
        }
        if (!status_) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            reap(0);
        }
    }
    if (master_ >= 0) ::close(master_);
    if (captured_ >= 0) ::close(captured_);
}

std::string HostProcess::readCaptured() {
    std::string bytes;
    char buffer[16384];
    while (captured_ >= 0) {
        ssize_t count = ::read(captured_, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
            if (bytes.size() >= 1 << 20) break;
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count == 0) {  // the program and all it started closed it
            ::close(captured_);
            captured_ = -1;
        }
        break;
    }
    return bytes;
}

std::string HostProcess::readAvailable() {
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
            if (bytes.size() >= 1 << 20) break;  // show some before reading on
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        break;  // EAGAIN: nothing more now; EIO: the program's side is closed
    }
    return bytes;
}

void HostProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd master{master_, POLLOUT, 0};
            // A program that reads nothing for a second loses the rest of what was typed.
            if (::poll(&master, 1, 1000) <= 0) return;
            continue;
        }
        if (written <= 0) return;  // the program's side is gone
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void HostProcess::waitForOutput(std::chrono::milliseconds limit) {
    pollfd ends[2] = {{master_, POLLIN, 0}, {captured_, POLLIN, 0}};
    ::poll(ends, captured_ >= 0 ? 2 : 1, static_cast<int>(limit.count()));
}

std::optional<int> HostProcess::exited() {
    if (!status_) reap(WNOHANG);
    return status_;
}

void HostProcess::reap(int options) {
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(pid_, &status, options);
    } while (result < 0 && errno == EINTR);
    if (result != pid_) return;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace quorvex::host
