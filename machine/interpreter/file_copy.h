#pragma once
// One file copied the safe way: its bytes, date and permission bits go to a pending file, which
// takes the
// destination's name only when every byte is written, so the destination is either what it
// was or the whole copy. The bytes move by the host's fastest way: a clone of the blocks where
// the file system offers one, else the kernel's own copy, else large blocks.
#include <atomic>
#include <cstdint>
#include <string>

#include "machine/dos/file.h"
#include "machine/failure.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::dos {
class File;
class HeldDirectory;
struct DirectoryEntry;
}  // namespace quorvex::dos

namespace quorvex::interpreter {

class Output;

// A line that shows how far a long copy has come: drawn only once a copy has run for a second,
// then at most a few times a second, and blanked when the copy ends.
class CopyProgress {
  public:
    CopyProgress(dos::Process& process, Output& screen);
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

    dos::Process& process_;
    Output& screen_;
    std::int64_t startMs_ = 0;     // when the file began
    std::int64_t lastDrawMs_ = 0;  // when the line was drawn last
    std::uint64_t total_ = 0;
    bool shown_ = false;
};

// A failure of the source, not of the destination: a data error in reading it.
class SourceFailure : public Failure {
  public:
    using Failure::Failure;
};

enum class CopyResult {
    Copied,
    SourceRemoved,  // the source was gone once its bytes were read: nothing was replaced
};

// Whether the destination names a file that is there already.
enum class DestinationFile {
    New,       // never replacing a file that came under its name meanwhile
    Existing,  // replaced as a whole
};

// One copy: the file `file` of the listing of `from`, to the name `name` in `into`.
struct CopyEnds {
    dos::HeldDirectory& from;
    const dos::DirectoryEntry& file;
    dos::HeldDirectory& into;
    std::string name;
};

// What the host refused in one COPY, so the files after are not offered it again; the copies
// running at once share it.
struct CopyWays {
    std::atomic<bool> clone = true;  // sharing a file's blocks (a reflink)
    // The umask, read once: the new files' permissions are those of their sources less it.
    std::uint16_t mask = dos::creationMask();
};

// The bytes, date and permission bits of `file` of the listing of `from` into `target`, with
// no progress shown unless `progress` is given. Failures are thrown as Failure.
CopyResult copyContentOf(dos::HeldDirectory& from, const dos::DirectoryEntry& file,
                         dos::File& target, CopyProgress* progress, CopyWays& ways);

// Copies one file. Failures are thrown as Failure; the destination is then as it was.
CopyResult copyOneFile(const CopyEnds& ends, DestinationFile destination, CopyProgress& progress,
                       CopyWays& ways);

}  // namespace quorvex::interpreter
