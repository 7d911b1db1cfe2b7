// SDL2, loaded when the window opens or the first tone plays: a terminal run that plays no
// tone never loads it and the ~45 libraries it brings.
#include <SDL2/SDL.h>

#include "machine/shared_library.h"

namespace {
// A function-local static is constructed at the first call, not before main, and C++ builds it
// once even when threads race to that call. As a namespace-scope object it would be constructed in
// every run, tone or window or not.
quorvex::SharedLibrary& library() {
    static quorvex::SharedLibrary sdl(QUORVEX_SDL2_SONAME);
    return sdl;
}
}  // namespace

extern "C" {

// Defined with SDL's own name and C linkage, so ordinary SDL calls in the front ends link to this
// function. The signature has to stay exactly that of SDL.h, since a C function cannot be
// overloaded and a differing one does not compile. The functions below keep the same pattern.
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    QUORVEX_REAL_FUNCTION(SDL_CloseAudioDevice);
    // The call has to go through `real`: SDL_CloseAudioDevice written here would name this very
    // function and recurse without end.
    real(dev);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    QUORVEX_REAL_FUNCTION(SDL_CreateRenderer);
    return real(window, index, flags);
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    QUORVEX_REAL_FUNCTION(SDL_CreateTexture);
    return real(renderer, format, access, w, h);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    QUORVEX_REAL_FUNCTION(SDL_CreateWindow);
    return real(title, x, y, w, h, flags);
}

void SDL_Delay(Uint32 ms) {
    QUORVEX_REAL_FUNCTION(SDL_Delay);
    real(ms);
}

// Destroying a renderer also frees the textures made from it, so SDL_DestroyTexture has to come
// before this, not after.
void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    QUORVEX_REAL_FUNCTION(SDL_DestroyRenderer);
    real(renderer);
}

void SDL_DestroyTexture(SDL_Texture* texture) {
    QUORVEX_REAL_FUNCTION(SDL_DestroyTexture);
    real(texture);
}

void SDL_DestroyWindow(SDL_Window* window) {
    QUORVEX_REAL_FUNCTION(SDL_DestroyWindow);
    real(window);
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    QUORVEX_REAL_FUNCTION(SDL_GetDisplayUsableBounds);
    return real(displayIndex, rect);
}

const char* SDL_GetError(void) {
    QUORVEX_REAL_FUNCTION(SDL_GetError);
    return real();
}

int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    QUORVEX_REAL_FUNCTION(SDL_GetRendererOutputSize);
    return real(renderer, w, h);
}

int SDL_GetWindowDisplayIndex(SDL_Window* window) {
    QUORVEX_REAL_FUNCTION(SDL_GetWindowDisplayIndex);
    return real(window);
}

Uint32 SDL_GetWindowID(SDL_Window* window) {
    QUORVEX_REAL_FUNCTION(SDL_GetWindowID);
    return real(window);
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    QUORVEX_REAL_FUNCTION(SDL_GetWindowSize);
    real(window, w, h);
}

// SquareWaveSpeaker::startAudio takes 0 as success and anything else as no audio, so the result is
// handed back unchanged.
int SDL_InitSubSystem(Uint32 flags) {
    QUORVEX_REAL_FUNCTION(SDL_InitSubSystem);
    return real(flags);
}

// The result is a device id, with 0 for failure, and SquareWaveSpeaker uses that same 0 to mean
// that no device is open. Its null `obtained` and zero `allowed_changes` make SDL convert from the
// wanted format, so both must arrive as given.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
    QUORVEX_REAL_FUNCTION(SDL_OpenAudioDevice);
    return real(device, iscapture, desired, obtained, allowed_changes);
}

// A newly opened device starts paused; SquareWaveSpeaker::open passes 0 here, without which queued
// waves would stay unheard.
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    QUORVEX_REAL_FUNCTION(SDL_PauseAudioDevice);
    real(dev, pause_on);
}

// Gathers no new input by itself: a caller that wants current events runs SDL_PumpEvents first.
int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType,
                   Uint32 maxType) {
    QUORVEX_REAL_FUNCTION(SDL_PeepEvents);
    return real(events, numevents, action, minType, maxType);
}

void SDL_PumpEvents(void) {
    QUORVEX_REAL_FUNCTION(SDL_PumpEvents);
    real();
}

// `len` counts bytes, not samples: the speaker's 220 ms beep at 48000 Hz is 10560 samples, so
// 21120 bytes. SDL copies the data before returning, which lets SquareWaveSpeaker::play drop its
// sample vector at once.
int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
    QUORVEX_REAL_FUNCTION(SDL_QueueAudio);
    return real(dev, data, len);
}

void SDL_Quit(void) {
    QUORVEX_REAL_FUNCTION(SDL_Quit);
    real();
}

// SquareWaveSpeaker's destructor closes its device first and comes here only if SDL_InitSubSystem
// succeeded, so a speaker that never played makes no SDL call on its way out.
void SDL_QuitSubSystem(Uint32 flags) {
    QUORVEX_REAL_FUNCTION(SDL_QuitSubSystem);
    real(flags);
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    QUORVEX_REAL_FUNCTION(SDL_RenderClear);
    return real(renderer);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect) {
    QUORVEX_REAL_FUNCTION(SDL_RenderCopy);
    return real(renderer, texture, srcrect, dstrect);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    QUORVEX_REAL_FUNCTION(SDL_RenderPresent);
    real(renderer);
}

// Has to run before SDL_RenderPresent, after which the contents of the back buffer are no longer
// defined.
int SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels,
                         int pitch) {
    QUORVEX_REAL_FUNCTION(SDL_RenderReadPixels);
    return real(renderer, rect, format, pixels, pitch);
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
    QUORVEX_REAL_FUNCTION(SDL_SetHint);
    return real(name, value);
}

// The speaker's list of audio drivers goes through here before SDL_InitSubSystem, which picks the
// driver; set later, it would not affect that choice.
SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
    QUORVEX_REAL_FUNCTION(SDL_SetHintWithPriority);
    return real(name, value, priority);
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    QUORVEX_REAL_FUNCTION(SDL_SetRenderDrawColor);
    return real(renderer, r, g, b, a);
}

void SDL_SetWindowPosition(SDL_Window* window, int x, int y) {
    QUORVEX_REAL_FUNCTION(SDL_SetWindowPosition);
    real(window, x, y);
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    QUORVEX_REAL_FUNCTION(SDL_SetWindowSize);
    real(window, w, h);
}

int SDL_ShowCursor(int toggle) {
    QUORVEX_REAL_FUNCTION(SDL_ShowCursor);
    return real(toggle);
}

void SDL_ShowWindow(SDL_Window* window) {
    QUORVEX_REAL_FUNCTION(SDL_ShowWindow);
    real(window);
}

void SDL_StartTextInput(void) {
    QUORVEX_REAL_FUNCTION(SDL_StartTextInput);
    real();
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    QUORVEX_REAL_FUNCTION(SDL_UpdateTexture);
    return real(texture, rect, pixels, pitch);
}

int SDL_WaitEvent(SDL_Event* event) {
    QUORVEX_REAL_FUNCTION(SDL_WaitEvent);
    return real(event);
}

// A result of 0 covers both a timeout and an error, so it alone does not tell a caller which one
// happened.
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    QUORVEX_REAL_FUNCTION(SDL_WaitEventTimeout);
    return real(event, timeout);
}

void SDL_WarpMouseInWindow(SDL_Window* window, int x, int y) {
    QUORVEX_REAL_FUNCTION(SDL_WarpMouseInWindow);
    real(window, x, y);
}

}  // extern "C"
