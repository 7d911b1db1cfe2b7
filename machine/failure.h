#pragma once
// One typed failure for the whole program: the DOS-style failure number the error trap prints.
#include <exception>
#include <string>

namespace quorvex {

// Failure numbers in use (their usual meaning).
namespace failure {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DeviceFault = 25;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIoError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int BadFileName = 64;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int DiskMediaError = 72;
inline constexpr int RenameAcrossDisks = 74;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
}  // namespace failure

class Failure : public std::exception {
  public:
    explicit Failure(int code) : code_(code), text_("failure " + std::to_string(code)) {}
    int code() const noexcept { return code_; }
    const char* what() const noexcept override { return text_.c_str(); }

  private:
    int code_;
    std::string text_;
};

}  // namespace quorvex
