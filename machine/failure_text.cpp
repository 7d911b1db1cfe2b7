#include "machine/failure_text.h"

#include <string_view>

namespace quorvex {

namespace {

using enum FailureCode;

struct FailureWords {
    FailureCode code;
    std::string_view message;  // the interpreter's; a '%' stands for the drive letter
    std::string_view text;     // a program's
};

constexpr FailureWords Table[] = {
    {FileNotFound, "File not found", "file not found"},
    {PathNotFound, "Path not found", "path not found"},
    {PathFileAccessError, "Access denied", "access denied"},
    {PermissionDenied, "Access denied", "the disk is write-protected"},
    {DiskNotReady, "\r\nNot ready reading drive %", "the drive is not ready"},
    {FileAlreadyExists, "Duplicate file name or file not found", "a file of that name is there"},
    {BadFileName, "Invalid filename", "not a valid file name"},
    {RenameAcrossDisks, "Not same device", "not the same drive"},
    {OutOfMemory, "Insufficient memory", "not enough memory"},
    {DiskMediaError, "Data error reading drive %", "the disk cannot be read"},
    {DeviceIoError, "General failure on drive %", "the disk cannot be read"},
    {DeviceFault, "General failure on drive %", "the disk is full or cannot be written"},
    {DriveInUse, "Sharing violation: drive % is in use by another program",
     "the drive is in use by another program"},
};

// Null when the code has no row, as for DeviceUnavailable; both callers must test it before use.
const FailureWords* wordsOf(FailureCode code) {
    for (const FailureWords& words : Table)
        if (words.code == code) return &words;
    return nullptr;
}

}  // namespace

std::string failureMessage(FailureCode code, char driveLetter) {
    const FailureWords* words = wordsOf(code);
    if (!words) return "General failure";
    std::string message(words->message);
    // Only the first '%' is replaced, so a row can hold one drive letter: with 'C', DeviceIoError
    // reads "General failure on drive C".
    if (std::size_t at = message.find('%'); at != std::string::npos) message[at] = driveLetter;
    return message;
}

std::string notReadyMessage(char driveLetter) {
    return failureMessage(DiskNotReady, driveLetter);
}

std::string failureText(FailureCode code) {
    const FailureWords* words = wordsOf(code);
    // SubscriptOutOfRange has no row and gives "error 9".
    return words ? std::string(words->text) : "error " + std::to_string(failureNumber(code));
}

}  // namespace quorvex
