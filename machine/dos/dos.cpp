#include "machine/dos/dos.h"

#include <algorithm>

#include "machine/dos/directory_cache.h"
#include "machine/dos/drive.h"
#include "machine/dos/open_file.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

constexpr int DriveCount = 26;

bool isSeparator(char character) {
    return character == '\\' || character == '/';
}

std::optional<int> driveLetter(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return std::nullopt;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return std::nullopt;
}

// "README." names README: trailing dots mean nothing to DOS.
std::string withoutTrailingDots(std::string_view name) {
    std::size_t last = name.find_last_not_of('.');
    return std::string(last == std::string_view::npos ? std::string_view()
                                                      : name.substr(0, last + 1));
}

void applyComponent(std::vector<std::string>& components, std::string_view name) {
    if (name.empty() || name == ".") return;
    if (name == "..") {
        if (!components.empty()) components.pop_back();  // never above the root
        return;
    }
    std::string kept = withoutTrailingDots(name);
    if (!kept.empty()) components.push_back(std::move(kept));
}

std::string upperText(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return result;
}

std::string joinedFromRoot(const std::vector<std::string>& components) {
    std::string text = "\\";
    for (std::size_t index = 0; index < components.size(); ++index) {
        if (index > 0) text += '\\';
        text += components[index];
    }
    return text;
}

std::unique_ptr<Drive> driveFor(const DriveMapping& mapping,
                                const std::vector<std::string>& systemFiles) {
    if (mapping.kind == DriveMapping::Kind::System)
        return std::make_unique<SystemDrive>(systemFiles);
    return std::make_unique<HostDrive>(mapping.kind, mapping.hostPath);
}

}  // namespace

std::string ParsedPath::text() const {
    std::string path(1, static_cast<char>('A' + drive));
    path += ':';
    path += upperText(joinedFromRoot(components));
    return path;
}

Dos::Dos(const DriveConfig& config, std::vector<std::string> systemFiles)
    : cache_(std::make_unique<DirectoryCache>()) {
    drives_.resize(DriveCount);
    for (int index = 0; index < DriveCount; ++index)
        if (config[index]) drives_[index] = driveFor(*config[index], systemFiles);
    // The system drive is where the programs are, so it is current at start.
    for (int preferred : {DriveZ, DriveC}) {
        if (drives_[preferred]) {
            currentDrive_ = preferred;
            return;
        }
    }
    auto first =
        std::find_if(drives_.begin(), drives_.end(), [](const auto& d) { return d != nullptr; });
    currentDrive_ = first == drives_.end() ? DriveC : static_cast<int>(first - drives_.begin());
}

Dos::~Dos() {
    closeAll();
}

const Drive& Dos::drive(int index) const {
    if (!driveExists(index)) throw Failure(FailureCode::PathNotFound);
    return *drives_[index];
}

Drive& Dos::drive(int index) {
    if (!driveExists(index)) throw Failure(FailureCode::PathNotFound);
    return *drives_[index];
}

bool Dos::driveExists(int index) const {
    return index >= 0 && index < DriveCount && drives_[index] != nullptr;
}

bool Dos::driveReady(int index) const {
    return driveExists(index) && drives_[index]->ready();
}

DriveMapping::Kind Dos::driveKind(int index) const {
    return drive(index).kind();
}

void Dos::setCurrentDrive(int index) {
    drive(index);
    currentDrive_ = index;
}

std::string Dos::currentDirectory(int index) const {
    return joinedFromRoot(drive(index).currentDirectory);
}

std::string Dos::volumeLabel(int index) const {
    return drive(index).label();
}

std::uint32_t Dos::volumeSerial(int index) const {
    return drive(index).serial();
}

DiskSpace Dos::diskSpace(int index) const {
    return drive(index).space();
}

ParsedPath Dos::parse(std::string_view path) const {
    ParsedPath parsed;
    parsed.drive = currentDrive_;
    if (std::optional<int> letter = driveLetter(path)) {
        parsed.drive = *letter;
        path.remove_prefix(2);
    }
    const Drive& owner = drive(parsed.drive);
    if (path.empty() || !isSeparator(path.front())) parsed.components = owner.currentDirectory;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        applyComponent(parsed.components, path.substr(start, end - start));
        start = end + 1;
    }
    return parsed;
}

}  // namespace quorvex::dos
