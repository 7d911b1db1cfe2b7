#pragma once
// A screen as it was: the mode, every cell and the cursor, to put back once a program that
// set a mode of its own has ended.
#include <vector>

#include "machine/pc/video.h"

namespace quorvex::pc {

class ScreenSnapshot {
  public:
    explicit ScreenSnapshot(const VideoMemory& video)
        : mode_(video.mode()),
          cursorRow_(video.cursorRow()),
          cursorColumn_(video.cursorColumn()),
          cursorVisible_(video.cursorVisible()) {
        for (int row = 1; row <= video.rows(); ++row)
            for (int column = 1; column <= video.columns(); ++column)
                cells_.push_back(video.cell(row, column));
    }

    VideoMode mode() const { return mode_; }

    void restore(VideoMemory& video) const {
        video.setMode(mode_);
        std::size_t at = 0;
        for (int row = 1; row <= video.rows(); ++row)
            for (int column = 1; column <= video.columns(); ++column)
                video.setCell(row, column, cells_[at++]);
        video.setCursor(cursorRow_, cursorColumn_);
        video.setCursorVisible(cursorVisible_);
    }

  private:
    VideoMode mode_;
    int cursorRow_, cursorColumn_;
    bool cursorVisible_;
    std::vector<Cell> cells_;
};

}  // namespace quorvex::pc
