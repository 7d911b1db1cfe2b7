#pragma once
// What the fault walks share: the errnos each kind of host call can give, the failures a walk
// makes of a clean run's calls, what a screen reports, and a host file's bytes.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/failure.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

// The errnos of the walk that each kind of host call can give (EINTR is retried by the seam
// itself, and walked apart).
inline std::vector<int> errorsOf(dos::HostCall call) {
    using dos::HostCall;
    switch (call) {
        case HostCall::Open:
            return {ENOENT, EACCES, EROFS, ENOSPC, EIO, EEXIST, ENOTDIR};
        case HostCall::OpenUnnamed:
            return {ENOENT, EACCES, EROFS, ENOSPC, EIO, ENOTDIR, EOPNOTSUPP};
        case HostCall::Close:
        case HostCall::Write:
            return {EIO, ENOSPC};
        case HostCall::CopyRange:
        case HostCall::Clone:
            return {EIO, ENOSPC, EXDEV};
        case HostCall::Read:
        case HostCall::Seek:
            return {EIO};
        case HostCall::Status:
        case HostCall::OpenDirectory:
        case HostCall::ResolvePath:
        case HostCall::SpaceOf:
        case HostCall::GetAttribute:
            return {ENOENT, EACCES, ENOTDIR, EIO};
        case HostCall::ReadDirectory:
            return {EIO, ENOENT};
        case HostCall::MakeDirectory:
            return {ENOENT, EACCES, EROFS, ENOSPC, EIO, EEXIST, ENOTDIR};
        case HostCall::RemoveDirectory:
        case HostCall::Unlink:
        case HostCall::ChangeMode:
        case HostCall::SetTimes:
        case HostCall::RemoveAttribute:
            return {ENOENT, EACCES, EROFS, EIO, ENOTDIR};
        case HostCall::Rename:
        case HostCall::Link:
            return {ENOENT, EACCES, EROFS, ENOSPC, EIO, EXDEV, EEXIST, ENOTDIR};
        case HostCall::ChangeOwner:
        case HostCall::Truncate:
            return {EACCES, EROFS, EIO};
        case HostCall::Sync:
            return {EIO, ENOSPC, EROFS};
        case HostCall::Signal:
            return {EPERM};
        case HostCall::Lock:
            return {EIO, ENOLCK};
        case HostCall::SetAttribute:
            return {ENOENT, EACCES, EROFS, ENOSPC, EIO};
    }
    return {EIO};
}

inline const char* errnoName(int error) {
    switch (error) {
        case ENOENT:
            return "ENOENT";
        case EACCES:
            return "EACCES";
        case EROFS:
            return "EROFS";
        case ENOSPC:
            return "ENOSPC";
        case EIO:
            return "EIO";
        case EXDEV:
            return "EXDEV";
        case EEXIST:
            return "EEXIST";
        case ENOTDIR:
            return "ENOTDIR";
        case EINTR:
            return "EINTR";
        case EPERM:
            return "EPERM";
        case EOPNOTSUPP:
            return "EOPNOTSUPP";
        case ENOLCK:
            return "ENOLCK";
    }
    return "another errno";
}

// One failure a walk injects: the call numbered `index` (0 first) fails with `error`.
struct InjectedFault {
    std::size_t index;
    dos::HostCall call;
    int error;

    std::string text() const {
        return "call " + std::to_string(index) + " (" + dos::hostCallName(call) + ") fails with " +
               errnoName(error);
    }
};

// Each call of a clean run, failed with each errno it can give.
inline std::vector<InjectedFault> faultsOver(const std::vector<dos::HostCall>& made) {
    std::vector<InjectedFault> faults;
    for (std::size_t index = 0; index < made.size(); ++index)
        for (int error : errorsOf(made[index])) faults.push_back({index, made[index], error});
    return faults;
}

// "40 host calls of 6 kinds, 150 failures", for the walk's log.
inline std::string walkSummary(const std::vector<dos::HostCall>& made) {
    std::set<dos::HostCall> kinds(made.begin(), made.end());
    return std::to_string(made.size()) + " host calls of " + std::to_string(kinds.size()) +
           " kinds, " + std::to_string(faultsOver(made).size()) + " failures";
}

// A host file's bytes; none when it is not a regular file.
inline std::optional<std::string> hostFile(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path)) return std::nullopt;
    return hostBytes(path);
}

// The failure numbers an errno can become, whichever service met it; a drive whose root
// cannot be looked at is not ready.
inline std::set<int> failuresOf(int error) {
    std::set<int> numbers{failureNumber(FailureCode::DiskNotReady)};
    for (dos::Service service :
         {dos::Service::Directory, dos::Service::Delete, dos::Service::Rename, dos::Service::Open,
          dos::Service::Read, dos::Service::Write, dos::Service::Attributes, dos::Service::Device})
        numbers.insert(failureNumber(dos::failureOfHostError(error, service)));
    return numbers;
}

// What a screen reports, as the failure numbers its words can stand for.
struct Reported {
    std::set<int> numbers;  // every failure the screen's words can mean
    bool any = false;       // some failure is reported

    // Whether the words can stand for what `error` becomes: a word with several meanings
    // needs one of them to fit.
    bool fits(int error) const {
        std::set<int> allowed = failuresOf(error);
        // A name that cannot be reached is not found, whichever part of its path failed.
        if (error == ENOTDIR) allowed.merge(failuresOf(ENOENT));
        for (int number : numbers)
            if (!allowed.count(number))
                return std::any_of(allowed.begin(), allowed.end(),
                                   [&](int fitting) { return numbers.count(fitting) != 0; });
        return true;
    }
};

inline Reported reportedOn(const std::string& screen) {
    struct Words {
        const char* text;
        std::vector<int> numbers;
    };
    static const Words words[] = {
        {"General failure", {57, 25, 5, 7, 9, 68, 72}},
        {"Access denied", {75, 70}},
        {"File not found", {53}},
        {"Path not found", {76}},
        {"Invalid directory", {76, 75, 57, 70}},
        {"Duplicate file name", {58}},
        {"Invalid filename", {64}},
        {"Not same device", {74}},
        {"Data error", {72}},
        {"Insufficient memory", {7}},
        {"File creation error", {75, 57}},
        {"NOT READY", {71}},
        {"Not ready", {71}},
        {" kept: ", {}},  // a source MOVE did not delete, and why
    };
    Reported reported;
    for (const Words& word : words) {
        if (screen.find(word.text) == std::string::npos) continue;
        reported.any = true;
        reported.numbers.insert(word.numbers.begin(), word.numbers.end());
    }
    for (std::size_t at = screen.find("ERROR "); at != std::string::npos;
         at = screen.find("ERROR ", at + 1)) {
        reported.any = true;
        reported.numbers.insert(std::atoi(screen.c_str() + at + 6));
    }
    return reported;
}

}  // namespace quorvex::testing
