/*
 * Completes archive names and turns libzip errors into short messages, and tells whether text
 * needs more than ASCII. The error overload for a zip_error_t has its own wording for common
 * failures and hands the remaining codes to the integer overload, which asks libzip. The functions
 * keep no state between calls.
 */
#include "machine/programs/archive/archive_names.h"

#include <cerrno>

namespace quorvex::archive {

std::string withZipExtension(std::string_view name) {
    // The search for a dot starts after the last separator, so a dot in a directory name does not
    // count: "C:\A.B\DATA" becomes "C:\A.B\DATA.ZIP". A name ending in a dot already has one and
    // stays as it is.
    std::size_t lastName = name.find_last_of("\\:");
    lastName = lastName == std::string_view::npos ? 0 : lastName + 1;
    std::string result(name);
    if (name.find('.', lastName) == std::string_view::npos) result += ".ZIP";
    return result;
}

std::string zipErrorText(int zipError) {
    zip_error_t error;
    zip_error_init_with_code(&error, zipError);
    // The message belongs to the error object, so it is copied into a string before zip_error_fini
    // releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string zipErrorText(const zip_error_t& error) {
    switch (zip_error_code_zip(&error)) {
        case ZIP_ER_NOZIP:
            return "not a zip file";
        case ZIP_ER_INCONS:
            return "the archive is damaged";
        case ZIP_ER_CRC:
            return "bad CRC";
        case ZIP_ER_EOF:
            return "the archive ends too soon";
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return "damaged compressed data";
        case ZIP_ER_COMPNOTSUPP:
            return "compression method not supported";
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
            return "encrypted, cannot be unpacked";
        case ZIP_ER_WRITE:
            // The system code tells write failures apart. The archive source sets it from the DOS
            // failure: a device fault arrives as ENOSPC, a refused access as EACCES.
            switch (zip_error_code_system(&error)) {
                case ENOSPC:
                    return "disk full";
                case EACCES:
                    return "access denied";
                default:
                    return "write failed";
            }
        case ZIP_ER_READ:
            return "read failed";
        case ZIP_ER_MEMORY:
            return "out of memory";
        default:
            return zipErrorText(zip_error_code_zip(&error));
    }
}

bool isUtf8Beyond7Bit(std::string_view text) {
    bool beyond = false;
    for (std::size_t index = 0; index < text.size();) {
        auto byte = static_cast<unsigned char>(text[index]);
        // The lead byte's high bits give the sequence length: 110 means two bytes, 1110 three,
        // 11110 four. 0xC3 >> 5 is 6, so 0xC3 0xA9 is taken as one pair. A stray continuation byte
        // gives 0, which must be refused here, or the index would never advance.
        std::size_t length = byte < 0x80         ? 1
                             : (byte >> 5) == 6  ? 2
                             : (byte >> 4) == 14 ? 3
                             : (byte >> 3) == 30 ? 4
                                                 : 0;
        if (length == 0 || index + length > text.size()) return false;
        for (std::size_t follow = 1; follow < length; ++follow)
            if ((static_cast<unsigned char>(text[index + follow]) >> 6) != 2) return false;
        beyond |= length > 1;
        index += length;
    }
    return beyond;
}

}  // namespace quorvex::archive
