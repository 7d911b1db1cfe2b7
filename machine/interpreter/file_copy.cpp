#include "machine/interpreter/file_copy.h"

#include <memory>

#include "machine/dos/dos.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/listing_format.h"
#include "machine/interpreter/output.h"
#include "machine/thousands.h"

namespace quorvex::interpreter {

namespace {
// Small enough that the keep-alive runs many times a second, large enough to cost nothing.
constexpr std::uint64_t CopyStepBytes = 32u << 20;
constexpr std::int64_t ProgressAfterMs = 1000, ProgressEveryMs = 250;

// The bytes the open saw: a file that grows meanwhile is copied as it was when opened, as its
// date is. A file the host calls empty is read to its end all the same (a host's pseudo-file
// may hold bytes its status does not count).
void copyBytes(dos::File& source, dos::File& target, std::uint64_t size, CopyProgress* progress,
               CopyWays& ways) {
    if (progress) progress->start(size);
    if (ways.clone) {
        if (source.cloneTo(target)) {
            if (progress) progress->advance(size);
            return;
        }
        ways.clone = false;
    }
    bool toTheEnd = size == 0;
    std::uint64_t done = 0;
    while (toTheEnd || done < size) {
        std::uint64_t most = toTheEnd ? CopyStepBytes : std::min(CopyStepBytes, size - done);
        std::uint64_t step = 0;
        try {
            step = source.copyTo(target, most);
        } catch (const Failure& failure) {
            // A disk's data error is met only in reading.
            if (failure.code() == FailureCode::DiskMediaError) throw SourceFailure(failure.code());
            throw;
        }
        if (step == 0) break;  // the end, or a file that shrank
        done += step;
        if (progress) progress->advance(done);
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
                  withThousands(doneBytes) + " of " + withThousands(total_) + " bytes");
    shown_ = true;
}

void CopyProgress::finish() {
    if (!shown_) return;
    shown_ = false;
    screen_.write("\r" + std::string(60, ' ') + "\r");
}

namespace {
// The bytes, date and permissions of the open `source` into `target` (so a copied script stays
// executable); false when the source's host file was deleted while it was read, so the copy
// must not be kept.
bool copyContent(dos::File& source, dos::File& target, CopyProgress* progress, CopyWays& ways) {
    dos::OpenedFacts opened = source.opened();
    copyBytes(source, target, opened.size, progress, ways);
    if (progress) progress->finish();
    target.setModified(opened.modified);
    if (opened.permissions) target.setPermissions(*opened.permissions, ways.mask);
    return source.named();
}

dos::File openSource(dos::HeldDirectory& from, const dos::DirectoryEntry& file) {
    try {
        return from.openListed(file);
    } catch (const Failure& failure) {
        // A data error is met only in reading (an image's file whose chain is damaged).
        if (failure.code() == FailureCode::DiskMediaError) throw SourceFailure(failure.code());
        throw;
    }
}

}  // namespace

CopyResult copyContentOf(dos::HeldDirectory& from, const dos::DirectoryEntry& file,
                         dos::File& target, CopyProgress* progress, CopyWays& ways) {
    dos::File source = openSource(from, file);
    bool named = copyContent(source, target, progress, ways);
    source.close();
    return named ? CopyResult::Copied : CopyResult::SourceRemoved;
}

CopyResult copyOneFile(const CopyEnds& ends, DestinationFile destination, CopyProgress& progress,
                       CopyWays& ways) {
    dos::File source = openSource(ends.from, ends.file);
    // A new file never replaces one that appeared under its name meanwhile.
    std::unique_ptr<dos::PendingFile> target = ends.into.openPendingFile(
        ends.name, destination == DestinationFile::New ? dos::ExistingFile::Refuse
                                                       : dos::ExistingFile::Replace);
    bool named = copyContent(source, target->file(), &progress, ways);
    source.close();
    if (!named) return CopyResult::SourceRemoved;
    target->commit();
    return CopyResult::Copied;
}

}  // namespace quorvex::interpreter
