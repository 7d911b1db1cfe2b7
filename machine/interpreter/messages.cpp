#include "machine/interpreter/messages.h"

#include "machine/failure.h"

namespace quorvex::interpreter {

std::string notReadyMessage(char driveLetter) {
    return std::string("\r\nNot ready reading drive ") + driveLetter;
}

std::string failureMessage(int code, char driveLetter) {
    switch (code) {
        case failure::FileNotFound:
            return "File not found";
        case failure::PathNotFound:
            return "Path not found";
        case failure::PathFileAccessError:
        case failure::PermissionDenied:
            return "Access denied";
        case failure::DiskNotReady:
            return notReadyMessage(driveLetter);
        case failure::FileAlreadyExists:
            return "Duplicate file name or file not found";
        case failure::BadFileName:
            return "Invalid filename";
        case failure::RenameAcrossDisks:
            return "Not same device";
        case failure::OutOfMemory:
            return "Insufficient memory";
        case failure::DiskMediaError:
            return std::string("Data error reading drive ") + driveLetter;
        case failure::DeviceIoError:
        case failure::DeviceFault:
            return std::string("General failure on drive ") + driveLetter;
        default:
            return "General failure";
    }
}

}  // namespace quorvex::interpreter
