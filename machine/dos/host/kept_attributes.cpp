#include "machine/dos/host/kept_attributes.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "machine/dos/host_errors.h"

namespace quorvex::dos {

namespace {
constexpr const char* AttributeName = "user.DOSATTRIB";
// Room for the text form and the start of a binary form after it.
constexpr std::size_t MostRead = 256;
// None kept, none can be kept there, or none may be read: the attributes the host shows.
// Any other failure (a read error) is the host's, and is reported.
std::nullopt_t noneKept() {
    int error = errno;
    if (error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == EACCES ||
        error == EPERM || error == ENOENT || error == ELOOP || error == ENOTDIR || error == ERANGE)
        return std::nullopt;
    throwHostFailure(error, Service::Attributes);
}

// What the host keeps for `path`; `refused` when its file system keeps no such attribute.
std::optional<std::uint32_t> readKept(HostCalls& host, const std::filesystem::path& path,
                                      bool& refused) {
    char value[MostRead];
    ssize_t length = host.getAttribute(path, AttributeName, value, sizeof value);
    if (length >= 0) return parseKeptAttributes(std::string_view(value, length));
    // ERANGE is a longer binary form, read whole below.
    if (errno != ERANGE) {
        refused = errno == ENOTSUP || errno == EOPNOTSUPP;
        return noneKept();
    }
    std::string large(64 * 1024, '\0');
    length = host.getAttribute(path, AttributeName, large.data(), large.size());
    if (length < 0) return noneKept();
    return parseKeptAttributes(std::string_view(large.data(), length));
}

}  // namespace

std::optional<std::uint32_t> parseKeptAttributes(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return std::nullopt;
    std::uint32_t bits = 0;
    auto [end, error] = std::from_chars(value.data() + 2, value.data() + value.size(), bits, 16);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return bits;
}

std::optional<std::uint32_t> readKeptAttributes(HostCalls& host,
                                                const std::filesystem::path& path) {
    bool refused = false;
    return readKept(host, path, refused);
}

std::optional<std::uint32_t> KeptAttributesReader::read(HostCalls& host,
                                                        const std::filesystem::path& path,
                                                        dev_t device) {
    if (refused_ == device) return std::nullopt;
    bool refused = false;
    std::optional<std::uint32_t> bits = readKept(host, path, refused);
    if (refused) refused_ = device;
    return bits;
}

void writeKeptAttributes(HostCalls& host, const std::filesystem::path& path, std::uint32_t bits) {
    char value[16];
    int length = std::snprintf(value, sizeof value, "0x%x", bits);
    // The NUL is part of the value, as other programs write it.
    if (host.setAttribute(path, AttributeName, value, static_cast<std::size_t>(length) + 1) == 0)
        return;
    throwHostFailure(errno, Service::Attributes);  // 5 where none can be kept
}

}  // namespace quorvex::dos
