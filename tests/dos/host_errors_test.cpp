/*
 * Checks the table that turns a host errno into a DOS failure number, which depends on the service
 * that met the error as well as on the errno. Each row is one errno and each column one service,
 * and the test walks the whole grid. ENOENT, for example, is 76 for a directory service, 53 for a
 * delete and 57 for a read.
 */
#include "machine/dos/host_errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace quorvex::dos {
namespace {

// Every errno the table names, read by each service in turn.
TEST(HostErrors, EveryMappedErrnoForEveryService) {
    // The order here fixes the meaning of the columns below. A service added or moved needs the
    // same change in each row, or numbers are checked against the wrong service.
    constexpr std::array<Service, 8> services = {
        Service::Directory, Service::Delete, Service::Rename,     Service::Open,
        Service::Read,      Service::Write,  Service::Attributes, Service::Device};
    struct Case {
        int error;
        // Some services answer in their own way: EACCES is 75 for an open, 58 for a rename and 25
        // for a write.
        std::array<int, 8> failures;  // in the order of `services`
    };
    // clang-format off
    //                 Dir  Del  Ren  Open Read Wri  Attr Dev
    const Case cases[] = {
        {EROFS,        {70, 70, 70, 70, 70, 70, 70, 70}},
        {ETXTBSY,      {70, 70, 70, 70, 70, 70, 70, 70}},
        {EBUSY,        {70, 70, 70, 70, 70, 70, 70, 70}},
        {EIO,          {57, 57, 57, 57, 57, 25, 57, 57}},
        {ENOSPC,       {57, 57, 57, 57, 57, 25, 57, 57}},
        {EDQUOT,       {57, 57, 57, 57, 57, 25, 57, 57}},
        {ENXIO,        {75, 75, 75, 75, 75, 75, 75, 68}},
        {ENODEV,       {75, 75, 75, 75, 75, 75, 75, 68}},
        {ENOENT,       {76, 53, 53, 53, 57, 57, 53, 57}},
        {ENOTDIR,      {76, 76, 76, 76, 57, 57, 76, 76}},
        {ELOOP,        {76, 76, 76, 76, 57, 57, 76, 76}},
        {EBADF,        {75, 75, 75, 75, 75, 75, 75, 75}},
        {EACCES,       {75, 75, 58, 75, 57, 25, 75, 57}},
        {EPERM,        {75, 75, 58, 75, 57, 25, 75, 57}},
        {EISDIR,       {75, 75, 58, 75, 57, 25, 75, 57}},
        {EEXIST,       {75, 75, 58, 75, 57, 25, 75, 57}},
        {ENOTEMPTY,    {75, 75, 58, 75, 57, 25, 75, 57}},
        {EXDEV,        {76, 75, 74, 53, 57, 25, 75, 57}},
        {ENAMETOOLONG, {76, 64, 64, 64, 64, 64, 64, 64}},
        {ENOTSUP,      {76, 75, 5, 53, 57, 25, 5, 57}},
        {EOPNOTSUPP,   {76, 75, 5, 53, 57, 25, 5, 57}},
        // Anything else is the service's general refusal.
        {EINVAL,       {76, 75, 5, 53, 57, 25, 75, 57}},
        {EFBIG,        {76, 75, 5, 53, 57, 25, 75, 57}},
    };
    // clang-format on
    for (const Case& c : cases)
        for (std::size_t index = 0; index < services.size(); ++index)
            EXPECT_EQ(failureNumber(failureOfHostError(c.error, services[index])),
                      c.failures[index])
                << std::strerror(c.error) << ", service " << index;
}

}  // namespace
}  // namespace quorvex::dos
