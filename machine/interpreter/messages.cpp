/*
 * Maps a failure code to the text the user sees. The texts have no line end of their own, so the
 * caller supplies it. The drive letter matters only for the codes whose text names a drive.
 */
#include "machine/interpreter/messages.h"

#include "machine/failure.h"

namespace quorvex::interpreter {

// Begins with a line break, unlike the other messages, so it starts on a fresh line even when the
// cursor is mid-line.
std::string notReadyMessage(char driveLetter) {
    return std::string("\r\nNot ready reading drive ") + driveLetter;
}

std::string failureMessage(FailureCode code, char driveLetter) {
    switch (code) {
        case FailureCode::FileNotFound:
            return "File not found";
        case FailureCode::PathNotFound:
            return "Path not found";
        case FailureCode::PathFileAccessError:
        case FailureCode::PermissionDenied:
            return "Access denied";
        case FailureCode::DiskNotReady:
            return notReadyMessage(driveLetter);
        case FailureCode::FileAlreadyExists:
            return "Duplicate file name or file not found";
        case FailureCode::BadFileName:
            return "Invalid filename";
        case FailureCode::RenameAcrossDisks:
            return "Not same device";
        case FailureCode::OutOfMemory:
            return "Insufficient memory";
        case FailureCode::DiskMediaError:
            return std::string("Data error reading drive ") + driveLetter;
        case FailureCode::DeviceIoError:
        case FailureCode::DeviceFault:
            return std::string("General failure on drive ") + driveLetter;
        // Codes without a text of their own end up here, so the result is never empty.
        default:
            return "General failure";
    }
}

}  // namespace quorvex::interpreter
