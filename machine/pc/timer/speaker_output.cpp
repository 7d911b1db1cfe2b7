/*
 * Keeps queued sound just ahead of the clock: a 40 ms tone queued at 0 is followed by the next at
 * 20, while a new pitch restarts the queue at now.
 */
#include "machine/pc/timer/speaker_output.h"

namespace quorvex::pc {

std::optional<SpeakerOutput::Tone> SpeakerOutput::update(std::int64_t now, int hertz) {
    bool changed = hertz != hertz_;
    hertz_ = hertz;
    if (hertz == 0) return std::nullopt;
    if (changed || queuedUntil_ < now) queuedUntil_ = now;
    if (!changed && queuedUntil_ - now > LeadMs) return std::nullopt;
    queuedUntil_ += ChunkMs;
    return Tone{hertz, ChunkMs};
}

std::optional<std::int64_t> SpeakerOutput::due() const {
    if (hertz_ == 0) return std::nullopt;
    return queuedUntil_ - LeadMs;
}

}  // namespace quorvex::pc
