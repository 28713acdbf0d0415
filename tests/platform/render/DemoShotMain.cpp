// The renderer's picture check without the game: the demo scene in a real window, drawn for a
// number of fixed frames and written to a PNG. Usage: tt_demo_shot FILE.png FRAMES
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/DemoScene.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tt_demo_shot FILE.png FRAMES\n");
        return 2;
    }
    const std::string png = argv[1];
    const int frames = std::max(std::atoi(argv[2]), 1);
    tt::WindowOptions options;
    std::unique_ptr<tt::Window> window = tt::Window::Create(options);
    if (!window) return 1;
    std::unique_ptr<tt::GLRenderer> renderer = tt::GLRenderer::Create(options.gles);
    if (!renderer) return 1;
    tt::RenderSystem::SetBackend(renderer.get());
    int result = 0;
    {
        tt::Scene scene("Demo");
        scene.System<tt::InputSystem>();
        tt::app::BuildDemoScene(scene);
        for (int i = 0; i < frames; ++i) {
            window->PollEvents();
            scene.Frame(1.0f / 60.0f);
            if (i == frames - 1 && !renderer->ReadPixels(tt::Screen::width(), tt::Screen::height())->SavePng(png))
                result = 1;
            window->SwapBuffers();
        }
    }
    tt::RenderSystem::SetBackend(nullptr);
    return result;
}
