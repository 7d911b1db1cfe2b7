#pragma once
// One file copied by its DOS paths, the safe way of copyOneFile: the destination is either as
// it was or the whole copy.
#include <string>

#include "machine/failure.h"
#include "machine/interpreter/file_copy.h"

namespace quorvex::dos {
class Dos;
}

namespace quorvex::interpreter {

// `from` must name an ordinary file (53 otherwise); `to`'s directory must be there (76).
CopyResult copyFileByPath(dos::Dos& dos, const std::string& from, const std::string& to,
                          DestinationFile destination, CopyProgress& progress, CopyWays& ways);

// The message for a failed copy of `from` to `to`: a failed write on a disk without room for
// the file says the disk is full.
std::string copyFailureMessage(const dos::Dos& dos, FailureCode code, char driveLetter,
                               const std::string& from, const std::string& to);

}  // namespace quorvex::interpreter
