/*
 * Opens a resizable SDL window with an OpenGL or OpenGL ES context and turns SDL's events into
 * input, pause and size changes. Create gathers what it opens in a Native, whose destructor undoes
 * it, so a failed start cleans up the same way as a normal close. PollEvents drains the queue,
 * passing touches and mouse to InputInjector and lifecycle changes to AppEvents. A size change
 * goes through KeepPortrait and then UpdateSize, which publishes the drawable size to Screen; the
 * pointer conversions read it back from there.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/input/AppEvents.h"
#include "platform/input/InputInjector.h"
#include "platform/render/Screen.h"

namespace tt {

namespace {

// Phones may suspend the app before the event queue is polled again, so the save on the way
// to the background must happen inside SDL's callback.
int WatchLifecycle(void*, SDL_Event* e) {
    // PollEvents meets the same event later and calls Pause again, so one trip to the background
    // can pause more than once.
    if (e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_TERMINATING) AppEvents::Pause();
    return 0;
}

}  // namespace

// Owns the window, the context and one reference to SDL's video subsystem. Make one only after
// SDL_InitSubSystem has succeeded, since the destructor gives that reference back unconditionally.
struct Window::Native {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool watching = false;
    /// The window's size in window units when it last had portrait proportions.
    Window::Size portrait;
    // The order matters: the context goes before its window, and video shuts down last. Members
    // not yet set are skipped, which lets Create return early at any step.
    ~Native() {
        if (watching) SDL_DelEventWatch(&WatchLifecycle, nullptr);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

/// The reference size, shrunk (never grown) to fit the desktop with room for a title bar.
void FitToDesktop(int& w, int& h) {
    w = Screen::REFERENCE_WIDTH;
    h = Screen::REFERENCE_HEIGHT;
    // The offscreen driver has no desktop to fit: its pictures are wanted at full size.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "offscreen") return;
    SDL_Rect usable;
    // With no usable bounds to go by, the reference size stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    // The tighter side decides. A usable area of 1920x1040 gives min(1.78, 0.542) = 0.542, then
    // 0.498 after the margin, so the window opens at 538x956.
    double s = std::min(static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h);
    if (s >= 1.0) return;
    s *= 0.92;
    // These floors equal the minimum size that Create sets on the window.
    w = std::max(static_cast<int>(w * s), 90);
    h = std::max(static_cast<int>(h * s), 160);
}

int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // PollEvents drops buttons that map to -1, such as the extra side buttons.
        default: return -1;
    }
}

}  // namespace

Window::Window(std::unique_ptr<Native> native, bool gles) : native_(std::move(native)), gles_(gles) {}

// Defined here because unique_ptr can delete a Native only where the type is complete.
Window::~Window() = default;

std::unique_ptr<Window> Window::Create(const WindowOptions& o) {
    // Touches and the mouse are told apart here; SDL's own emulation would double them.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error("no display: SDL could not start its video ({})", SDL_GetError());
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    SDL_AddEventWatch(&WatchLifecycle, nullptr);
    native->watching = true;
    // Attributes must be set before the window and context are created. The reset clears whatever
    // an earlier window asked for.
    SDL_GL_ResetAttributes();
    if (o.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int w = o.width, h = o.height;
    // One missing side replaces both: 800x0 opens at the fitted size, not 800 wide.
    if (w <= 0 || h <= 0) FitToDesktop(w, h);
    native->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!native->window) {
        log::Error("could not open a {}x{} window: {}", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(native->window, 90, 160);
    native->context = SDL_GL_CreateContext(native->window);
    if (!native->context) {
        log::Error("no {} context: {}", o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(native->window, native->context);
    if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync)
        log::Info("vsync is not available here ({}); the frame loop keeps its own time", SDL_GetError());
    // Gives the first resize a size to be compared with.
    SDL_GetWindowSize(native->window, &native->portrait.w, &native->portrait.h);
    std::unique_ptr<Window> win(new Window(std::move(native), o.gles));
    win->UpdateSize();
    return win;
}

// The side that changed more leads and the other follows at 9:16. From 540x960, dragging to
// 630x960 changes the width by 90 and the height by 0, so the result is 630x1120. Equal changes,
// including none at all, go by the width.
Window::Size Window::PortraitSize(Size before, Size now) {
    if (now.w <= 0 || now.h <= 0) return now;
    const int dw = std::abs(now.w - before.w);
    const int dh = std::abs(now.h - before.h);
    Size out = now;
    if (dw >= dh)
        out.h = static_cast<int>(std::lround(now.w * 16.0 / 9.0));
    else
        out.w = static_cast<int>(std::lround(now.h * 9.0 / 16.0));
    return out;
}

void Window::KeepPortrait() {
    // A maximised or full-screen window takes the screen's shape; the 2D layer letterboxes.
    if (SDL_GetWindowFlags(native_->window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))
        return;
    Size now;
    SDL_GetWindowSize(native_->window, &now.w, &now.h);
    Size want = PortraitSize(native_->portrait, now);
    SDL_Rect usable;
    // Too tall for the display: the height is capped and the width follows. With 1040 usable,
    // 630x1120 becomes 585x1040.
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(native_->window), &usable) == 0 && usable.h > 0 &&
        want.h > usable.h) {
        want.h = usable.h;
        want.w = static_cast<int>(std::lround(usable.h * 9.0 / 16.0));
    }
    // Resizing raises another size event that leads back here. Skipping the call when nothing
    // differs is what ends that loop.
    if (want != now) SDL_SetWindowSize(native_->window, want.w, want.h);
    // Remembers the corrected size, so the next drag is measured from it and not from the shape
    // the user pulled.
    native_->portrait = want;
}

void Window::UpdateSize() {
    int w = 0, h = 0;
    // Drawable pixels, not window units; on a high-density screen the two differ.
    SDL_GL_GetDrawableSize(native_->window, &w, &h);
    Screen::SetSize(w, h);
    uint32_t flags = SDL_GetWindowFlags(native_->window);
    Screen::SetVisible(!(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)));
}

int Window::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(native_->window, &w, &h);
    return w;
}

int Window::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(native_->window, &w, &h);
    return h;
}

std::string Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    // SDL returns null when no video driver is running, and a std::string cannot be built from
    // null.
    return d ? d : "";
}

bool Window::PollEvents() {
    SDL_Event e;
    // Window coordinates to drawable pixels (they differ on high-density screens), y up.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(native_->window, &ww, &wh);
    // With a 540x960 window over 1080x1920 pixels, a mouse at (100, 200) becomes (200, 1520). The
    // max guards against dividing by zero.
    auto toPixels = [&](int x, int y) {
        float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(ww, 1));
        float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(wh, 1));
        return Vec2(static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy);
    };
    // SDL reports fingers as fractions of the window, so no window size is needed: (0.25, 0.25) on
    // 1080x1920 becomes (270, 1440).
    auto fingerPixels = [](float nx, float ny) {
        return Vec2(nx * static_cast<float>(Screen::width()), (1.0f - ny) * static_cast<float>(Screen::height()));
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // Closing does not stop the loop: the rest of the queue is still handled, and the flag
            // is never cleared here.
            case SDL_QUIT: closing_ = true; break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
            case SDL_APP_TERMINATING:
                AppEvents::Pause();
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                AppEvents::Resume();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: AppEvents::Pause(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: AppEvents::Resume(); break;
                    case SDL_WINDOWEVENT_CLOSE: closing_ = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: KeepPortrait(); break;
                    default: break;
                }
                // Runs after KeepPortrait, so Screen gets the size that follows any correction. It
                // runs for every window event because minimising and restoring, which have no case
                // above, change the visible flag.
                UpdateSize();
                break;
            case SDL_KEYDOWN:
                // Escape on a desktop, the back key on a phone: leave, keeping what was stored.
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) closing_ = true;
                // Holding the key sends repeats; ignoring them gives one toggle per press.
                if (e.key.keysym.sym == SDLK_F3 && e.key.repeat == 0) AppEvents::DebugToggle();
                break;
            case SDL_FINGERDOWN:
                InputInjector::TouchDown(e.tfinger.fingerId, fingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                InputInjector::TouchMove(e.tfinger.fingerId, fingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                InputInjector::TouchUp(e.tfinger.fingerId, fingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_MOUSEMOTION:
                // Mouse events that SDL derives from a touch are skipped, since the finger events
                // already report it.
                if (e.motion.which != SDL_TOUCH_MOUSEID) InputInjector::MouseMove(toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = MouseButtonIndex(e.button.button);
                if (b >= 0 && e.button.which != SDL_TOUCH_MOUSEID)
                    InputInjector::MouseButtonAt(b, e.type == SDL_MOUSEBUTTONDOWN, toPixels(e.button.x, e.button.y));
                break;
            }
            default: break;
        }
    }
    return !closing_;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(native_->window); }

}  // namespace tt
