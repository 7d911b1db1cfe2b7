#pragma once
// DOS's error codes, as a program finds them in AX with the carry flag set, and the class,
// action and locus that INT 21h 59h tells with each. The project's failure codes become these
// through one table.
#include <cstdint>

#include "machine/failure.h"

namespace quorvex::dos::kernel {

enum class DosError : std::uint16_t {
    None = 0x00,
    InvalidFunction = 0x01,
    FileNotFound = 0x02,
    PathNotFound = 0x03,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    ArenaDestroyed = 0x07,
    NotEnoughMemory = 0x08,
    InvalidBlock = 0x09,
    BadEnvironment = 0x0A,
    BadFormat = 0x0B,
    InvalidAccess = 0x0C,
    InvalidData = 0x0D,
    InvalidDrive = 0x0F,
    CurrentDirectory = 0x10,
    NotSameDevice = 0x11,
    NoMoreFiles = 0x12,
    WriteProtected = 0x13,
    NotReady = 0x15,
    DataError = 0x17,
    SeekError = 0x19,
    WriteFault = 0x1D,
    ReadFault = 0x1E,
    GeneralFailure = 0x1F,
    SharingViolation = 0x20,
    FileExists = 0x50,
    FailedOnCriticalError = 0x53,
};

// Thrown by a service to fail with a DOS error of its own (an invalid handle, a memory block).
struct DosFailure {
    DosError error;
};

DosError dosErrorOf(FailureCode code);

// What 59h answers beside the code (BH class, BL suggested action, CH locus).
struct ErrorDetail {
    std::uint8_t errorClass;
    std::uint8_t action;
    std::uint8_t locus;
};
ErrorDetail errorDetailOf(DosError error);

}  // namespace quorvex::dos::kernel
