#pragma once
// The machine in an SDL window: the VGA screen pixel for pixel at a whole scale, the mouse in
// real pixels, keys from the window, tones through SDL audio, the host's clock.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "frontends/sound/square_wave_speaker.h"
#include "frontends/window/frame_renderer.h"
#include "frontends/window/window_geometry.h"
#include "machine/frontend.h"
#include "machine/pc/clock.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace quorvex {

class WindowFrontend final : public Frontend {
  public:
    // Opens the window (hidden until the first frame); throws std::runtime_error when no
    // display can be opened or a font is missing.
    explicit WindowFrontend(frontends::Sound sound);
    ~WindowFrontend() override;
    WindowFrontend(const WindowFrontend&) = delete;
    WindowFrontend& operator=(const WindowFrontend&) = delete;

    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override;
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override;
    void tone(int hertz, int durationMs) override;
    void bell() override;

    // What the window shows now, at its own size: for screenshots and tests.
    window::Frame windowPixels();
    window::Viewport viewport() const;
    std::uint32_t windowId() const;
    const window::FrameRenderer& renderer() const { return renderer_; }

  private:
    // Shows the frame in the window, composing it anew first when it changed.
    void draw();
    void renderToWindow();
    void composeFrame();
    void fitWindowTo(const window::ScreenGeometry& mode);
    void showPointer(const pc::PointerView& pointer);
    void followDriversPointer(const pc::PointerView& pointer);
    void keepDesktopPointerOnDrawn();
    std::optional<InputEvent> waitOnWindow(std::optional<std::int64_t> untilMs);
    std::optional<InputEvent> translate(const SDL_Event& event);
    InputEvent pointerEvent(InputEvent::Kind kind, int button, int windowX, int windowY);

    pc::HostClock clock_;
    window::FrameRenderer renderer_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The mode the texture is made for; the video memory starts in text.
    window::ScreenGeometry mode_ = window::screenOf(pc::VideoMode::Text80x25);
    window::Frame cells_;                                // the cells last presented
    std::uint64_t cellsGeneration_ = ~std::uint64_t{0};  // the video memory's, when drawn
    window::Frame frame_;                                // the cells with the pointer
    bool frameStale_ = true;                             // the frame is not yet in the texture
    bool needsPresent_ = false;                          // the window lost what it showed
    bool shown_ = false;                                 // the window is on screen
    std::pair<int, int> sizeAsked_;                      // the window's size as last set for a mode
    std::optional<std::pair<int, int>> pointer_;         // the driver's pointer, while shown
    std::uint64_t placements_ = 0;  // the driver's, when the desktop pointer last followed
    // Where the desktop pointer was moved to; the motion that move reports is not the user's.
    std::optional<std::pair<int, int>> warpedTo_;
    bool keyboardFocus_ = false;         // the window has the keyboard
    bool mouseInside_ = false;           // the desktop pointer is over it
    bool textAfterCombination_ = false;  // the next text is a Ctrl or Alt key's own
    std::deque<InputEvent> pending_;     // events a single SDL event gave beyond the first
    std::unique_ptr<frontends::SquareWaveSpeaker> speaker_;
};

}  // namespace quorvex
