#include "machine/interpreter/file_copy.h"

#include <optional>
#include <string_view>

#include "machine/dos/dos.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/listing_format.h"
#include "machine/interpreter/output.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::interpreter {

namespace {
// Small enough that the keep-alive runs many times a second, large enough to cost nothing.
constexpr std::uint64_t CopyStepBytes = 32u << 20;
constexpr std::int64_t ProgressAfterMs = 1000, ProgressEveryMs = 250;
constexpr int TempNameTries = 1000;

// A new file in the destination directory that is removed again unless it was kept.
class TemporaryFile {
  public:
    TemporaryFile(dos::Dos& dos, const std::string& directory) : dos_(dos) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < TempNameTries; ++attempt) {
            std::string number = std::to_string(counter++ % 100000);
            path_ =
                joinPath(directory, "~QV" + std::string(5 - number.size(), '0') + number + ".TMP");
            try {
                file = dos.openFile(path_, dos::OpenMode::CreateNew);
                return;
            } catch (const Failure& failure) {
                if (failure.code() != FailureCode::FileAlreadyExists) throw;
            }
        }
        throw Failure(FailureCode::FileAlreadyExists);
    }
    ~TemporaryFile() {
        if (kept_) return;
        try {
            file.close();
        } catch (const Failure&) {
            // Being removed anyway.
        }
        try {
            dos_.deleteFiles(path_);
        } catch (const Failure&) {
            // Nothing more can be done; the first failure is the one reported.
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

    dos::File file;

  private:
    dos::Dos& dos_;
    std::string path_;
    bool kept_ = false;
};

std::string withCommas(std::uint64_t number) {
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

void copyBytes(dos::File& source, dos::File& target, std::uint64_t size, CopyProgress& progress) {
    progress.start(size);
    if (source.cloneTo(target)) {
        progress.advance(size);
        return;
    }
    std::uint64_t done = 0;
    for (std::uint64_t step = source.copyTo(target, CopyStepBytes); step > 0;
         step = source.copyTo(target, CopyStepBytes)) {
        done += step;
        progress.advance(done);
    }
}
}  // namespace

CopyProgress::CopyProgress(dos::Process& process, Output& screen)
    : process_(process), screen_(screen) {}

CopyProgress::~CopyProgress() {
    try {
        finish();
    } catch (...) {
        // The screen is going away with the copy.
    }
}

void CopyProgress::start(std::uint64_t totalBytes) {
    startMs_ = process_.clock().milliseconds();
    total_ = totalBytes;
}

void CopyProgress::advance(std::uint64_t doneBytes) {
    process_.keepAlive();
    std::int64_t now = process_.clock().milliseconds();
    if (now - startMs_ < ProgressAfterMs || doneBytes >= total_) return;
    if (shown_ && now - lastDrawMs_ < ProgressEveryMs) return;
    lastDrawMs_ = now;
    draw(doneBytes);
}

void CopyProgress::draw(std::uint64_t doneBytes) {
    std::uint64_t percent = total_ == 0 ? 100 : doneBytes * 100 / total_;
    screen_.write("\r" + rightAligned(std::to_string(percent), 4) + "% copied, " +
                  withCommas(doneBytes) + " of " + withCommas(total_) + " bytes");
    shown_ = true;
}

void CopyProgress::finish() {
    if (!shown_) return;
    shown_ = false;
    screen_.write("\r" + std::string(60, ' ') + "\r");
}

namespace {
// The bytes and date of the open `source` into `target`; false when the source's host file was
// deleted while it was read, so the copy must not be kept.
bool copyContent(dos::File& source, dos::File& target, CopyProgress& progress) {
    dos::OpenedFacts opened = source.opened();
    copyBytes(source, target, opened.size, progress);
    progress.finish();
    target.setModified(opened.modified);
    return source.named();
}

CopyResult copyToUnnamedFile(dos::File& source, dos::File& target, const CopyEnds& ends,
                             CopyProgress& progress) {
    bool named = copyContent(source, target, progress);
    source.close();
    if (!named) return CopyResult::SourceRemoved;
    ends.into.nameAndClose(target, ends.name);
    return CopyResult::Copied;
}
}  // namespace

CopyResult copyOneFile(dos::Process& process, const CopyEnds& ends, DestinationFile destination,
                       CopyProgress& progress) {
    dos::Dos& dos = process.dos();
    dos::File source = ends.from.openListed(ends.file);
    if (destination == DestinationFile::New) {
        if (std::optional<dos::File> unnamed = ends.into.openUnnamed())
            return copyToUnnamedFile(source, *unnamed, ends, progress);
    }
    const std::string& to = ends.to;
    TemporaryFile temporary(dos, directoryPart(to));
    bool named = copyContent(source, temporary.file, progress);
    temporary.file.close();
    source.close();
    if (!named) return CopyResult::SourceRemoved;
    // A new file never replaces one that appeared under its name meanwhile.
    dos.rename(temporary.path(), to,
               destination == DestinationFile::New ? dos::ExistingName::Refuse
                                                   : dos::ExistingName::Replace);
    temporary.keep();
    return CopyResult::Copied;
}

}  // namespace quorvex::interpreter
