#pragma once
// Names shared by the archivers: the archive's own name, and text for libzip's errors.
#include <zip.h>

#include <string>
#include <string_view>

#include "machine/failure.h"
#include "machine/failure_text.h"

namespace quorvex::archive {

// ".ZIP" is added to a last name that has no extension.
std::string withZipExtension(std::string_view name);
// A short reason for a libzip error, as the archivers print it.
std::string zipErrorText(const zip_error_t& error);
std::string zipErrorText(int zipError);
// Whether the text is valid UTF-8 and not plain ASCII (so stored with the UTF-8 flag).
bool isUtf8Beyond7Bit(std::string_view text);

}  // namespace quorvex::archive
