#pragma once
// The game's window with its GL context (SDL2): portrait, resizable at 9:16, scaled to fit the
// desktop. Its event pump feeds touches and the mouse to InputInjector, the app's trips to
// the background (and losing the focus) to AppEvents, and its size to Screen. Escape or
// closing the window ends it.
#include <memory>
#include <string>

namespace tt {

struct WindowOptions {
    std::string title = "Tumbletown";
    /// OpenGL ES 3.0 instead of OpenGL 3.3 core.
    bool gles = false;
    bool vsync = true;
    /// 0: the 1080x1920 reference, scaled down to fit the desktop.
    int width = 0;
    int height = 0;
};

class Window {
public:
    /// Opens the window and makes its context current. Null, with one error line naming
    /// what failed, when there is no display or no suitable GL context.
    static std::unique_ptr<Window> Create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles the pending events; false once the window has been asked to close.
    bool PollEvents();
    void SwapBuffers();

    /// Drawable size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    bool gles() const { return gles_; }
    /// The SDL video driver in use ("x11", "offscreen", ...).
    std::string videoDriver() const;

    /// The 9:16 size nearest a window the user resized from `before` to `now`: the side that
    /// changed more leads and the other follows it.
    struct Size {
        int w = 0;
        int h = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    static Size PortraitSize(Size before, Size now);

    struct Native;

private:
    Window(std::unique_ptr<Native> native, bool gles);
    void UpdateSize();
    void KeepPortrait();
    std::unique_ptr<Native> native_;
    bool gles_ = false;
    bool closing_ = false;
};

}  // namespace tt
