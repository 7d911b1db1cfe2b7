// libzip, loaded when an archive is first opened or made: the rest of a run never loads it
// and its cryptography.
#include <zip.h>

#include "machine/shared_library.h"

namespace {
// The library object is built on the first call, once even if several threads arrive together, and
// later calls return the same one.
quorvex::SharedLibrary& library() {
    static quorvex::SharedLibrary zip(QUORVEX_LIBZIP_SONAME);
    return zip;
}
}  // namespace

extern "C" {

// Like the others below, this definition carries libzip's own name and C linkage, so callers use
// zip.h as usual. The name given to the macro must be the function's own, and the parameters must
// agree with zip.h. A nonzero result leaves the archive open and with the caller.
int zip_close(zip_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_close);
    return real(a0);
}

// Frees the archive without writing its changes, which is why a failed close can be followed by
// it.
void zip_discard(zip_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_discard);
    real(a0);
}

int zip_error_code_system(const zip_error_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_error_code_system);
    return real(a0);
}

int zip_error_code_zip(const zip_error_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_error_code_zip);
    return real(a0);
}

void zip_error_fini(zip_error_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_error_fini);
    real(a0);
}

// An error must be initialised before it is passed on or read, and released with zip_error_fini.
void zip_error_init(zip_error_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_error_init);
    real(a0);
}

void zip_error_init_with_code(zip_error_t* _Nonnull a0, int a1) {
    QUORVEX_REAL_FUNCTION(zip_error_init_with_code);
    real(a0, a1);
}

// The error may be null, in which case libzip records nothing.
void zip_error_set(zip_error_t* _Nullable a0, int a1, int a2) {
    QUORVEX_REAL_FUNCTION(zip_error_set);
    real(a0, a1, a2);
}

// The text belongs to the error object, so a caller that needs it longer must copy it before
// zip_error_fini.
const char* _Nonnull zip_error_strerror(zip_error_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_error_strerror);
    return real(a0);
}

zip_int64_t zip_error_to_data(const zip_error_t* _Nonnull a0, void* _Nonnull a1, zip_uint64_t a2) {
    QUORVEX_REAL_FUNCTION(zip_error_to_data);
    return real(a0, a1, a2);
}

int zip_fclose(zip_file_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_fclose);
    return real(a0);
}

// The source changes owner only when the result is an index. After a negative result the caller
// must free it.
zip_int64_t zip_file_add(zip_t* _Nonnull a0, const char* _Nonnull a1, zip_source_t* _Nonnull a2,
                         zip_flags_t a3) {
    QUORVEX_REAL_FUNCTION(zip_file_add);
    return real(a0, a1, a2, a3);
}

zip_error_t* _Nonnull zip_file_get_error(zip_file_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_file_get_error);
    return real(a0);
}

// Either output may be null when the caller does not need it.
int zip_file_get_external_attributes(zip_t* _Nonnull a0, zip_uint64_t a1, zip_flags_t a2,
                                     zip_uint8_t* _Nullable a3, zip_uint32_t* _Nullable a4) {
    QUORVEX_REAL_FUNCTION(zip_file_get_external_attributes);
    return real(a0, a1, a2, a3, a4);
}

int zip_file_set_external_attributes(zip_t* _Nonnull a0, zip_uint64_t a1, zip_flags_t a2,
                                     zip_uint8_t a3, zip_uint32_t a4) {
    QUORVEX_REAL_FUNCTION(zip_file_set_external_attributes);
    return real(a0, a1, a2, a3, a4);
}

// The opened entry depends on its archive, so it should be closed before the archive is closed or
// discarded.
zip_file_t* _Nullable zip_fopen_index(zip_t* _Nonnull a0, zip_uint64_t a1, zip_flags_t a2) {
    QUORVEX_REAL_FUNCTION(zip_fopen_index);
    return real(a0, a1, a2);
}

// Returns the bytes read, which may be fewer than asked for: 0 at the end of the entry, negative
// on an error.
zip_int64_t zip_fread(zip_file_t* _Nonnull a0, void* _Nonnull a1, zip_uint64_t a2) {
    QUORVEX_REAL_FUNCTION(zip_fread);
    return real(a0, a1, a2);
}

// The error is part of the archive, so its text must be read before the archive is discarded.
zip_error_t* _Nonnull zip_get_error(zip_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_get_error);
    return real(a0);
}

const char* _Nullable zip_get_name(zip_t* _Nonnull a0, zip_uint64_t a1, zip_flags_t a2) {
    QUORVEX_REAL_FUNCTION(zip_get_name);
    return real(a0, a1, a2);
}

zip_int64_t zip_get_num_entries(zip_t* _Nonnull a0, zip_flags_t a1) {
    QUORVEX_REAL_FUNCTION(zip_get_num_entries);
    return real(a0, a1);
}

// A negative result means no such name, which PKZIP takes as a new entry.
zip_int64_t zip_name_locate(zip_t* _Nonnull a0, const char* _Nonnull a1, zip_flags_t a2) {
    QUORVEX_REAL_FUNCTION(zip_name_locate);
    return real(a0, a1, a2);
}

// On success the archive owns the source. On null the caller still does.
zip_t* _Nullable zip_open_from_source(zip_source_t* _Nonnull a0, int a1,
                                      zip_error_t* _Nullable a2) {
    QUORVEX_REAL_FUNCTION(zip_open_from_source);
    return real(a0, a1, a2);
}

// Null is accepted and does nothing.
void zip_source_free(zip_source_t* _Nullable a0) {
    QUORVEX_REAL_FUNCTION(zip_source_free);
    real(a0);
}

// libzip keeps the callback's data pointer, so what it points to must live as long as the source.
zip_source_t* _Nullable zip_source_function_create(zip_source_callback _Nonnull a0,
                                                   void* _Nullable a1, zip_error_t* _Nullable a2) {
    QUORVEX_REAL_FUNCTION(zip_source_function_create);
    return real(a0, a1, a2);
}

zip_int64_t zip_source_seek_compute_offset(zip_uint64_t a0, zip_uint64_t a1, void* _Nonnull a2,
                                           zip_uint64_t a3, zip_error_t* _Nullable a4) {
    QUORVEX_REAL_FUNCTION(zip_source_seek_compute_offset);
    return real(a0, a1, a2, a3, a4);
}

int zip_stat_index(zip_t* _Nonnull a0, zip_uint64_t a1, zip_flags_t a2, zip_stat_t* _Nonnull a3) {
    QUORVEX_REAL_FUNCTION(zip_stat_index);
    return real(a0, a1, a2, a3);
}

void zip_stat_init(zip_stat_t* _Nonnull a0) {
    QUORVEX_REAL_FUNCTION(zip_stat_init);
    real(a0);
}

}  // extern "C"
