// libvterm, loaded when the first host program runs in its pseudo-terminal.
#include <vterm.h>

#include "machine/shared_library.h"

namespace {
// The static is built by the first call and shared by every forwarder below, so the library is
// opened once, and not before something calls a vterm function.
quorvex::SharedLibrary& library() {
    static quorvex::SharedLibrary vterm(QUORVEX_VTERM_SONAME);
    return vterm;
}
}  // namespace

extern "C" {

// Each function here bears libvterm's own name and hands its arguments to the loaded function of
// that name, called real. The signature must match vterm.h: two C functions of one name with
// different parameters do not compile.
void vterm_free(VTerm* vt) {
    QUORVEX_REAL_FUNCTION(vterm_free);
    real(vt);
}

// The library's own count of bytes taken is returned unchanged.
size_t vterm_input_write(VTerm* vt, const char* bytes, size_t len) {
    QUORVEX_REAL_FUNCTION(vterm_input_write);
    return real(vt, bytes, len);
}

void vterm_keyboard_key(VTerm* vt, VTermKey key, VTermModifier mod) {
    QUORVEX_REAL_FUNCTION(vterm_keyboard_key);
    real(vt, key, mod);
}

VTerm* vterm_new(int rows, int cols) {
    QUORVEX_REAL_FUNCTION(vterm_new);
    return real(rows, cols);
}

VTermScreen* vterm_obtain_screen(VTerm* vt) {
    QUORVEX_REAL_FUNCTION(vterm_obtain_screen);
    return real(vt);
}

VTermState* vterm_obtain_state(VTerm* vt) {
    QUORVEX_REAL_FUNCTION(vterm_obtain_state);
    return real(vt);
}

// The callback and its user pointer are passed on as they are, so the library calls func directly
// and user must stay valid while it is set.
void vterm_output_set_callback(VTerm* vt, VTermOutputCallback* func, void* user) {
    QUORVEX_REAL_FUNCTION(vterm_output_set_callback);
    real(vt, func, user);
}

// Converts in place: the caller's colour is overwritten with its RGB form.
void vterm_screen_convert_color_to_rgb(const VTermScreen* screen, VTermColor* col) {
    QUORVEX_REAL_FUNCTION(vterm_screen_convert_color_to_rgb);
    real(screen, col);
}

void vterm_screen_enable_altscreen(VTermScreen* screen, int altscreen) {
    QUORVEX_REAL_FUNCTION(vterm_screen_enable_altscreen);
    real(screen, altscreen);
}

void vterm_screen_flush_damage(VTermScreen* screen) {
    QUORVEX_REAL_FUNCTION(vterm_screen_flush_damage);
    real(screen);
}

int vterm_screen_get_cell(const VTermScreen* screen, VTermPos pos, VTermScreenCell* cell) {
    QUORVEX_REAL_FUNCTION(vterm_screen_get_cell);
    return real(screen, pos, cell);
}

void vterm_screen_reset(VTermScreen* screen, int hard) {
    QUORVEX_REAL_FUNCTION(vterm_screen_reset);
    real(screen, hard);
}

void vterm_set_utf8(VTerm* vt, int is_utf8) {
    QUORVEX_REAL_FUNCTION(vterm_set_utf8);
    real(vt, is_utf8);
}

void vterm_state_get_cursorpos(const VTermState* state, VTermPos* cursorpos) {
    QUORVEX_REAL_FUNCTION(vterm_state_get_cursorpos);
    real(state, cursorpos);
}

}  // extern "C"
