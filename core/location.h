#pragma once
// LocationNumber without bookkeeping: every command and every shared operation opens a
// LocationScope for its region. When a failure unwinds through scopes, the innermost one
// records its number; the driver loop reads it in ErrorTrap.
#include <exception>

namespace quorvex {

namespace location {
inline constexpr int Flow = 0;  // start-up, DriveSelect, Rescan, Redraw, the click loop, dispatch
inline constexpr int CopyMove = 1, Delete = 3, Attrib = 4, Archive = 5, Rename = 6, Scan = 7,
                     Run = 8, List = 9, Edit = 10, DelDir = 11, NewDir = 12, TagAll = 13,
                     Shell = 14, Search = 15, Format = 16, Chkdsk = 17, FilesList = 18, Reset = 19,
                     Drives = 20;
// clickPrompt and RestoreScreen count with RUN.
inline constexpr int ClickPrompt = 8, RestoreScreen = 8;
// Operations shared between states: the capture, the entry list, the panel, the prompts'
// waits, navigation, the chooser, ErrorTrap and Quit.
inline constexpr int Shared = 20;
}  // namespace location

class LocationTracker {
  public:
    // The region of the failure now being handled (Flow when none recorded).
    int failureLocation() const { return recorded_ ? location_ : location::Flow; }
    void reset() { recorded_ = false; }

  private:
    friend class LocationScope;
    void record(int location) {
        if (!recorded_) location_ = location, recorded_ = true;
    }
    bool recorded_ = false;
    int location_ = location::Flow;
};

class LocationScope {
  public:
    LocationScope(LocationTracker& tracker, int location)
        : tracker_(tracker), location_(location), exceptions_(std::uncaught_exceptions()) {}
    ~LocationScope() {
        if (std::uncaught_exceptions() > exceptions_) tracker_.record(location_);
    }
    LocationScope(const LocationScope&) = delete;
    LocationScope& operator=(const LocationScope&) = delete;

  private:
    LocationTracker& tracker_;
    int location_;
    int exceptions_;
};

}  // namespace quorvex
