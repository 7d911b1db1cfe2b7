#pragma once
// A directory with no room for one more entry (75, as DOS has it): a root's fixed slots all
// taken, or the most entries a directory may hold.
#include "machine/failure.h"

namespace quorvex::dos {

class DirectoryFull : public Failure {
  public:
    explicit DirectoryFull(bool root) : Failure(FailureCode::PathFileAccessError), root_(root) {}
    bool root() const { return root_; }

  private:
    bool root_;
};

}  // namespace quorvex::dos
