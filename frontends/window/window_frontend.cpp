#include "frontends/window/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "frontends/window/window_keys.h"
#include "frontends/window/window_signals.h"
#include "machine/pc/mouse.h"

namespace quorvex {

namespace {

// Room kept free of the window for its title bar and frame when the scale is chosen.
constexpr int DecorationAllowance = 48;
// How long to rest before waiting again after SDL's wait failed.
constexpr std::uint32_t RetryDelayMs = 10;

std::runtime_error sdlFailure(const std::string& what) {
    return std::runtime_error(what + ": " + SDL_GetError());
}

// The driver's button bits of the buttons SDL says are held.
int buttonBits(std::uint32_t sdlState) {
    int bits = 0;
    if (sdlState & SDL_BUTTON_LMASK) bits |= pc::button::Left;
    if (sdlState & SDL_BUTTON_RMASK) bits |= pc::button::Right;
    if (sdlState & SDL_BUTTON_MMASK) bits |= pc::button::Middle;
    return bits;
}

int buttonBit(std::uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return pc::button::Left;
        case SDL_BUTTON_RIGHT:
            return pc::button::Right;
        case SDL_BUTTON_MIDDLE:
            return pc::button::Middle;
        default:
            return 0;
    }
}

InputEvent eventOf(InputEvent::Kind kind) {
    InputEvent event;
    event.kind = kind;
    return event;
}

bool changesTheViewport(std::uint8_t windowEvent) {
    switch (windowEvent) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            return true;
        default:
            return false;
    }
}

InputEvent keyEvent(std::string key) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.key = std::move(key);
    return event;
}

// Whether the environment variable is set to something.
bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The displays to try, unless SDL_VIDEODRIVER names some; SDL would otherwise fall back to
// drawing off screen where there is no display at all.
void chooseVideoDrivers() {
    if (named("SDL_VIDEODRIVER")) return;
    std::string drivers;
    if (named("DISPLAY")) drivers = "x11";
    if (named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty())
        throw std::runtime_error("cannot open a window: no display (DISPLAY is not set)");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

// The first words of the message when no window opens: which display it was asked of.
std::string windowFailure() {
    if (named("SDL_VIDEODRIVER") || !named("DISPLAY")) return "cannot open a window";
    return std::string("cannot open a window on display ") + std::getenv("DISPLAY");
}

}  // namespace

WindowFrontend::WindowFrontend(frontends::Sound sound) {
    chooseVideoDrivers();
    // A shell waiting for a click is no game: the screen saver may come, the desktop may
    // composite the window as any other.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Quorvex");
    // Sixteen colours at a whole scale need no graphics card: drawn in memory, the window
    // starts several times faster and with a fifth of the memory of a GL driver's.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw sdlFailure(windowFailure());
    window::catchEndingSignals();
    try {
        window_ =
            SDL_CreateWindow("Quorvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, mode_.width,
                             mode_.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) throw sdlFailure(windowFailure());
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!sdlRenderer_) throw sdlFailure("cannot draw in the window");
        speaker_ = std::make_unique<frontends::SquareWaveSpeaker>(clock_, sound);
    } catch (...) {
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        if (window_) SDL_DestroyWindow(window_);
        window::releaseEndingSignals();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }
    SDL_StartTextInput();
}

WindowFrontend::~WindowFrontend() {
    speaker_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_DestroyWindow(window_);
    window::releaseEndingSignals();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void WindowFrontend::fitWindowTo(const window::ScreenGeometry& mode) {
    SDL_Rect usable{0, 0, mode.width, mode.height + DecorationAllowance};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0)
        usable = SDL_Rect{0, 0, mode.width, mode.height + DecorationAllowance};
    int scale = window::wholeScale(mode, usable.w, usable.h - DecorationAllowance);
    // A window given another size than the one asked for (fullscreen, maximized, resized by
    // hand) keeps it: the new mode is letterboxed in it, drawn and clicked alike.
    std::pair<int, int> size;
    SDL_GetWindowSize(window_, &size.first, &size.second);
    if (!shown_ || size == sizeAsked_) {
        sizeAsked_ = {mode.width * scale, mode.height * scale};
        SDL_SetWindowSize(window_, sizeAsked_.first, sizeAsked_.second);
    }
    if (!shown_) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 mode.width, mode.height);
    if (!texture_) throw sdlFailure("cannot draw in the window");
    mode_ = mode;
}

void WindowFrontend::present(const pc::VideoMemory& video, const pc::PointerView& pointer) {
    window::ScreenGeometry mode = window::screenOf(video.mode());
    bool newMode = !texture_ || mode != mode_;
    if (newMode) fitWindowTo(mode);
    if (newMode || video.generation() != cellsGeneration_) {
        renderer_.render(video, cells_);
        cellsGeneration_ = video.generation();
        frameStale_ = true;
    }
    showPointer(pointer);
    if (!shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
    }
    if (pointer.placements != placements_) followDriversPointer(pointer);
    draw();
}

// The driver put its pointer somewhere itself (a mode set, the keys): the desktop pointer goes
// there too, so that a click without a move acts where the user sees the pointer.
void WindowFrontend::followDriversPointer(const pc::PointerView& pointer) {
    placements_ = pointer.placements;
    // Not while the user works in another window.
    if (!keyboardFocus_ && !mouseInside_) return;
    auto [x, y] = window::windowPoint(mode_, viewport(), pointer.x, pointer.y);
    SDL_WarpMouseInWindow(window_, x, y);
    warpedTo_ = std::pair{x, y};
}

// A new size or place moves the picture under a desktop pointer that stayed put (going
// fullscreen letterboxes it): the desktop pointer is put where the driver's is drawn now, so
// the next click, without a move, acts there.
void WindowFrontend::keepDesktopPointerOnDrawn() {
    if (!pointer_ || (!keyboardFocus_ && !mouseInside_)) return;
    auto [x, y] = window::windowPoint(mode_, viewport(), pointer_->first, pointer_->second);
    SDL_WarpMouseInWindow(window_, x, y);
    warpedTo_ = std::pair{x, y};
}

void WindowFrontend::showPointer(const pc::PointerView& pointer) {
    // The host's pointer is hidden over the window while the driver draws its own.
    SDL_ShowCursor(pointer.shown ? SDL_DISABLE : SDL_ENABLE);
    std::optional<std::pair<int, int>> pixel;
    if (pointer.shown) pixel = std::pair{pointer.x, pointer.y};
    if (pixel == pointer_) return;
    pointer_ = pixel;
    frameStale_ = true;
}

window::Viewport WindowFrontend::viewport() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return window::viewportIn(mode_, width, height);
}

std::uint32_t WindowFrontend::windowId() const {
    return SDL_GetWindowID(window_);
}

void WindowFrontend::composeFrame() {
    frame_ = cells_;
    if (!pointer_ || frame_.pixels.empty()) return;
    window::drawPointer(mode_, *pointer_, frame_);
}

void WindowFrontend::draw() {
    renderToWindow();
    SDL_RenderPresent(sdlRenderer_);
    needsPresent_ = false;
}

void WindowFrontend::renderToWindow() {
    if (!texture_) return;
    if (frameStale_) {
        composeFrame();
        SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(),
                          frame_.width * static_cast<int>(sizeof(std::uint32_t)));
        frameStale_ = false;
    }
    window::Viewport view = viewport();
    SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer_);
    SDL_Rect target{view.x, view.y, mode_.width * view.scale, mode_.height * view.scale};
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, &target);
}

window::Frame WindowFrontend::windowPixels() {
    renderToWindow();
    window::Frame shot;
    SDL_GetRendererOutputSize(sdlRenderer_, &shot.width, &shot.height);
    shot.pixels.resize(static_cast<std::size_t>(shot.width * shot.height));
    if (SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGB888, shot.pixels.data(),
                             shot.width * static_cast<int>(sizeof(std::uint32_t))) != 0)
        throw sdlFailure("cannot read the window");
    for (std::uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFF;
    SDL_RenderPresent(sdlRenderer_);
    return shot;
}

InputEvent WindowFrontend::pointerEvent(InputEvent::Kind kind, int button, int windowX,
                                        int windowY) {
    InputEvent event;
    event.kind = kind;
    event.button = button;
    event.pixel = window::driverPixel(mode_, viewport(), windowX, windowY);
    if (pointer_ && pointer_ != event.pixel) {
        // The driver moves its pointer as the mouse moves.
        pointer_ = event.pixel;
        frameStale_ = true;
    }
    return event;
}

std::optional<InputEvent> WindowFrontend::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // SDL's quit comes of SIGTERM too: that end is no one's to be asked about.
            return eventOf(window::endingSignal() ? InputEvent::Kind::Hangup
                                                  : InputEvent::Kind::Close);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                return eventOf(InputEvent::Kind::Close);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) keyboardFocus_ = true;
            if (event.window.event == SDL_WINDOWEVENT_ENTER) mouseInside_ = true;
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                keyboardFocus_ = false;
                return eventOf(InputEvent::Kind::Release);
            }
            // Exposed, resized, restored: the window is drawn again as it was.
            needsPresent_ = true;
            if (changesTheViewport(event.window.event)) keepDesktopPointerOnDrawn();
            return std::nullopt;
        case SDL_MOUSEMOTION: {
            bool echo = warpedTo_ == std::pair{event.motion.x, event.motion.y};
            warpedTo_.reset();
            if (echo) return std::nullopt;  // of the move to the driver's pointer
            InputEvent move =
                pointerEvent(InputEvent::Kind::Move, 0, event.motion.x, event.motion.y);
            // Every button held, so a release the window never saw ends here.
            move.buttonsDown = buttonBits(event.motion.state);
            return move;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int bit = buttonBit(event.button.button);
            if (bit == 0) return std::nullopt;
            return pointerEvent(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::Press
                                                                  : InputEvent::Kind::Release,
                                bit, event.button.x, event.button.y);
        }
        case SDL_KEYDOWN: {
            textAfterCombination_ = window::combination(event.key.keysym.mod);
            if (event.key.keysym.sym == SDLK_PAUSE && (event.key.keysym.mod & KMOD_CTRL))
                return eventOf(InputEvent::Kind::Break);
            auto key = window::dosKeyOfPress(event.key.keysym.sym, event.key.keysym.mod);
            if (!key) return std::nullopt;
            return keyEvent(std::move(*key));
        }
        case SDL_TEXTINPUT: {
            if (textAfterCombination_) {
                textAfterCombination_ = false;
                return std::nullopt;
            }
            for (char code : window::dosKeysOfText(event.text.text))
                pending_.push_back(keyEvent(std::string(1, code)));
            if (pending_.empty()) return std::nullopt;
            InputEvent first = std::move(pending_.front());
            pending_.pop_front();
            return first;
        }
        default:
            return std::nullopt;
    }
}

std::optional<InputEvent> WindowFrontend::waitOnWindow(std::optional<std::int64_t> untilMs) {
    for (;;) {
        if (shown_ && (frameStale_ || needsPresent_)) draw();
        std::optional<std::int64_t> left;
        if (untilMs) left = std::max<std::int64_t>(*untilMs - clock_.milliseconds(), 0);
        SDL_Event event;
        bool got = false;
        if (left && *left == 0) {
            // Not SDL_PollEvent: it ends its round of events early, leaving some for later.
            SDL_PumpEvents();
            got = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
        } else if (left) {
            got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(
                                                   *left, std::numeric_limits<int>::max()))) != 0;
        } else {
            got = SDL_WaitEvent(&event) != 0;
        }
        if (!got) {
            if (untilMs && clock_.milliseconds() >= *untilMs) return std::nullopt;
            // SDL gave up waiting early or failed: try again a little later, never in a spin.
            SDL_Delay(RetryDelayMs);
            continue;
        }
        if (auto translated = translate(event)) return translated;
    }
}

std::optional<InputEvent> WindowFrontend::waitEvent(std::optional<std::int64_t> untilMs) {
    if (!pending_.empty()) {
        InputEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }
    return speaker_->waitAround(
        untilMs, [this](std::optional<std::int64_t> until) { return waitOnWindow(until); });
}

void WindowFrontend::tone(int hertz, int durationMs) {
    speaker_->play(hertz, durationMs);
}

void WindowFrontend::bell() {
    speaker_->beep();
}

}  // namespace quorvex
