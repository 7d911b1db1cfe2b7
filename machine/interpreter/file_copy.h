#pragma once
// One file copied the safe way: its bytes and date go to a new file beside the destination,
// which is renamed into place only when every byte is written, so the destination is either
// what it was or the whole copy. The bytes move by the host's fastest way: a clone of the
// blocks where the file system offers one, else the kernel's own copy, else large blocks.
#include <cstdint>
#include <string>

namespace quorvex {
class Machine;
}

namespace quorvex::interpreter {

class Output;

// A line that shows how far a long copy has come: drawn only once a copy has run for a second,
// then at most a few times a second, and blanked when the copy ends.
class CopyProgress {
  public:
    CopyProgress(Machine& machine, Output& screen);
    ~CopyProgress();
    CopyProgress(const CopyProgress&) = delete;
    CopyProgress& operator=(const CopyProgress&) = delete;

    // A new file begins.
    void start(std::uint64_t totalBytes);
    // Bytes done so far; lets the machine show the screen and take Ctrl+C (Interrupted).
    void advance(std::uint64_t doneBytes);
    // Blanks the line if it was drawn.
    void finish();

  private:
    void draw(std::uint64_t doneBytes);

    Machine& machine_;
    Output& screen_;
    std::int64_t startMs_ = 0;     // when the file began
    std::int64_t lastDrawMs_ = 0;  // when the line was drawn last
    std::uint64_t total_ = 0;
    bool shown_ = false;
};

enum class CopyResult {
    Copied,
    SourceRemoved,  // the source was gone once its bytes were read: nothing was replaced
};

// Copies the file `from` to `to` (DOS paths; `to` may name an existing file, which is replaced
// as a whole). Failures are thrown as Failure after the new file is removed.
CopyResult copyOneFile(Machine& machine, const std::string& from, const std::string& to,
                       CopyProgress& progress);

}  // namespace quorvex::interpreter
