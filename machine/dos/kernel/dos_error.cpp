/*
 * Translates in two steps: a failure code of the project becomes a DOS error, and a DOS error
 * becomes the class, action and locus told beside it. Both functions are plain switches that keep
 * no state, and both have an answer for values they do not list. A service that throws DosFailure
 * already holds a DOS error and needs only the second step.
 */
#include "machine/dos/kernel/dos_error.h"

namespace quorvex::dos::kernel {

// Several failures share one DOS error, so the original cannot be found again from the result:
// BadFileName and PathNotFound both become 03h.
DosError dosErrorOf(FailureCode code) {
    switch (code) {
        case FailureCode::FileNotFound:
            return DosError::FileNotFound;
        case FailureCode::PathNotFound:
            return DosError::PathNotFound;
        case FailureCode::BadFileName:
            return DosError::PathNotFound;
        case FailureCode::PathFileAccessError:
            return DosError::AccessDenied;
        case FailureCode::PermissionDenied:
            return DosError::AccessDenied;
        case FailureCode::FileAlreadyExists:
            return DosError::FileExists;
        case FailureCode::RenameAcrossDisks:
            return DosError::NotSameDevice;
        case FailureCode::DiskNotReady:
            return DosError::NotReady;
        case FailureCode::DeviceUnavailable:
            return DosError::NotReady;
        case FailureCode::DiskMediaError:
            return DosError::DataError;
        case FailureCode::DeviceFault:
            return DosError::WriteFault;
        case FailureCode::DeviceIoError:
            return DosError::ReadFault;
        case FailureCode::OutOfMemory:
            return DosError::NotEnoughMemory;
        case FailureCode::IllegalFunctionCall:
            return DosError::InvalidFunction;
        case FailureCode::SubscriptOutOfRange:
            return DosError::GeneralFailure;
        case FailureCode::DriveInUse:  // another program holds the image
            return DosError::SharingViolation;
    }
    // Reached by a code with no case above. With no default in the switch, a compiler can still
    // warn when a new FailureCode is left out.
    return DosError::GeneralFailure;
}

// The three numbers stand in the order of ErrorDetail's fields: {0x08, 0x03, 0x02} is class "not
// found", action "ask again", locus "block device".
ErrorDetail errorDetailOf(DosError error) {
    // Classes: 1 out of resource, 3 authorization, 4 internal, 7 application, 8 not found,
    // 9 bad format, 0B media, 0C already exists, 0D unknown. Actions: 1 retry, 3 ask again,
    // 4 abort, 5 abort at once, 7 retry after the user acts. Locus: 1 unknown, 2 block
    // device, 3 network, 4 serial device, 5 memory.
    switch (error) {
        case DosError::FileNotFound:
        case DosError::PathNotFound:
        case DosError::NoMoreFiles:
            return {0x08, 0x03, 0x02};
        case DosError::TooManyOpenFiles:
            return {0x01, 0x04, 0x01};
        case DosError::AccessDenied:
            return {0x03, 0x03, 0x02};
        case DosError::InvalidHandle:
            return {0x07, 0x04, 0x01};
        case DosError::ArenaDestroyed:
            return {0x07, 0x05, 0x05};
        case DosError::NotEnoughMemory:
            return {0x01, 0x04, 0x05};
        case DosError::InvalidBlock:
            return {0x07, 0x04, 0x05};
        case DosError::BadEnvironment:
        case DosError::BadFormat:
            return {0x09, 0x03, 0x01};
        case DosError::InvalidDrive:
            return {0x08, 0x03, 0x02};
        case DosError::CurrentDirectory:
            return {0x03, 0x03, 0x02};
        case DosError::NotSameDevice:
            return {0x0D, 0x03, 0x02};
        case DosError::WriteProtected:
        // Here the user can put things right, by closing a drive door for instance, so the action
        // is 7; the data and seek errors below share the class but ask for a plain retry.
        case DosError::NotReady:
            return {0x0B, 0x07, 0x02};
        case DosError::DataError:
        case DosError::SeekError:
        case DosError::WriteFault:
        case DosError::ReadFault:
            return {0x0B, 0x01, 0x02};
        case DosError::FileExists:
            return {0x0C, 0x03, 0x02};
        // Takes None, InvalidFunction, InvalidAccess, InvalidData, GeneralFailure,
        // SharingViolation and FailedOnCriticalError: class unknown, abort, locus unknown.
        default:
            return {0x0D, 0x04, 0x01};
    }
}

}  // namespace quorvex::dos::kernel
