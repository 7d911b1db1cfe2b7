#include "shell/error_words.h"

#include <string_view>

namespace quorvex {

namespace {
using enum FailureCode;

struct Words {
    FailureCode code;
    std::string_view text;
};

// A number stands for every failure the shell's own operations give it.
constexpr Words Table[] = {
    {IllegalFunctionCall,
     "refused: a command line too long, a place off the screen, or another refusal"},
    {OutOfMemory, "not enough memory to start the command interpreter"},
    {SubscriptOutOfRange, "more names than the list holds"},
    {DeviceFault, "the disk could not be written"},
    {FileNotFound, "the file is not there"},
    {DeviceIoError, "the device failed"},
    {FileAlreadyExists, "the new name is in use or access is refused"},
    {BadFileName, "a wildcard in a name"},
    {DeviceUnavailable, "the drive has no such unit"},
    {PermissionDenied, "the disk is write-protected or the file is in use"},
    {DiskNotReady, "the drive is not ready"},
    {DiskMediaError, "the disk's media type is not recognised"},
    {RenameAcrossDisks, "the new name is on another drive"},
    {PathFileAccessError, "access is refused"},
    {PathNotFound, "the directory or path is not there"},
};
}  // namespace

std::string errorWords(FailureCode code) {
    for (const Words& words : Table)
        if (words.code == code)
            return std::to_string(failureNumber(code)) + ": " + std::string(words.text);
    return "";
}

}  // namespace quorvex
