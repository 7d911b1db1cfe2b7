/*
 * Turns a host errno into the failure a DOS program sees, with the running service choosing
 * between readings of the same errno. The main switch settles some errors itself and hands the
 * others to three helpers: one for missing names, one for refusals, one for whatever is left. No
 * state is kept between calls, and an errno the switch does not list still gets a failure.
 */
#include "machine/dos/host_errors.h"

#include <cerrno>

#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// Used for ENOENT alone. Read, Write and Device take the default, DeviceIoError.
FailureCode missingName(Service service) {
    switch (service) {
        case Service::Directory:
            return PathNotFound;
        case Service::Delete:
        case Service::Rename:
        case Service::Open:
        case Service::Attributes:
            return FileNotFound;
        default:
            return DeviceIoError;
    }
}

// The whole group of errors shares one answer per service, so Rename gives FileAlreadyExists for
// EACCES as much as for EEXIST.
FailureCode refused(Service service) {
    switch (service) {
        case Service::Rename:
            return FileAlreadyExists;
        case Service::Write:
            return DeviceFault;
        case Service::Read:
        case Service::Device:
            return DeviceIoError;
        default:
            return PathFileAccessError;
    }
}

// The last resort, also reached by EXDEV outside Rename and ENOTSUP outside Attributes. EINVAL
// during Open, for instance, ends as FileNotFound.
FailureCode otherRefusal(Service service) {
    switch (service) {
        case Service::Directory:
            return PathNotFound;
        case Service::Rename:
            return IllegalFunctionCall;
        case Service::Open:
            return FileNotFound;
        case Service::Delete:
        case Service::Attributes:
            return PathFileAccessError;
        case Service::Write:
            return DeviceFault;
        default:
            return DeviceIoError;
    }
}

}  // namespace

FailureCode failureOfHostError(int error, Service service) {
    switch (error) {
        case EROFS:
        case ETXTBSY:
        case EBUSY:
            return PermissionDenied;
        case EIO:
            return service == Service::Write ? DeviceFault : DeviceIoError;
        case ENOSPC:
        case EDQUOT:
            return service == Service::Write ? DeviceFault : DeviceIoError;
        case ENXIO:
        case ENODEV:
            return service == Service::Device ? DeviceUnavailable : PathFileAccessError;
        case ENOENT:
            return missingName(service);
        // The way to the name is at fault, not the name itself, so Open gives PathNotFound here
        // but FileNotFound for ENOENT.
        case ENOTDIR:
        case ELOOP:
            return service == Service::Read || service == Service::Write ? DeviceIoError
                                                                         : PathNotFound;
        case EBADF:  // a file written that was opened to read, or the reverse
            return PathFileAccessError;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EEXIST:
        case ENOTEMPTY:
            return refused(service);
        case EXDEV:
            return service == Service::Rename ? RenameAcrossDisks : otherRefusal(service);
        case ENAMETOOLONG:
            return service == Service::Directory ? PathNotFound : BadFileName;
        case ENOTSUP:  // also EOPNOTSUPP on Linux: the file system cannot keep an attribute
            return service == Service::Attributes ? IllegalFunctionCall : otherRefusal(service);
        default:
            return otherRefusal(service);
    }
}

void throwHostFailure(int error, Service service) {
    throw Failure(failureOfHostError(error, service));
}

// ENOTSUP and EOPNOTSUPP are the same number on Linux: harmless in this test, but a duplicate
// label if both became cases of a switch.
bool cannotHoldPermissions(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

}  // namespace quorvex::dos
