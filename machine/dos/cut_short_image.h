#pragma once
// A write refused because the disk image is shorter than its format says (70, as a disk that
// may only be read), with the words that say so.
#include <string>
#include <utility>

#include "machine/failure.h"

namespace quorvex::dos {

class CutShortImage : public Failure {
  public:
    explicit CutShortImage(std::string text)
        : Failure(FailureCode::PermissionDenied), text_(std::move(text)) {}
    // "the disk image is shorter than its format: 102,400 of 1,474,560 bytes"
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace quorvex::dos
