#pragma once
// One typed failure for the whole program: the DOS-style failure number the error trap prints.
#include <exception>
#include <string>

namespace quorvex {

// Failure numbers in use (their usual meaning).
enum class FailureCode : int {
    IllegalFunctionCall = 5,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    DeviceFault = 25,
    FileNotFound = 53,
    DeviceIoError = 57,
    FileAlreadyExists = 58,
    BadFileName = 64,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    RenameAcrossDisks = 74,
    PathFileAccessError = 75,
    PathNotFound = 76,
    // Another program holds the drive's disk (an image it has locked): a lock violation, which
    // is numbered as a write-protected disk is.
    DriveInUse = 33,
};

// The number printed for a failure.
constexpr int failureNumber(FailureCode code) {
    return code == FailureCode::DriveInUse ? failureNumber(FailureCode::PermissionDenied)
                                           : static_cast<int>(code);
}

class Failure : public std::exception {
  public:
    explicit Failure(FailureCode code)
        : code_(code), text_("failure " + std::to_string(failureNumber(code))) {}
    FailureCode code() const noexcept { return code_; }
    const char* what() const noexcept override { return text_.c_str(); }

  private:
    FailureCode code_;
    std::string text_;
};

}  // namespace quorvex
