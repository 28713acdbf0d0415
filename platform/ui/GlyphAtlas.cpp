#include "platform/ui/GlyphAtlas.h"

#include <fmt/format.h>

namespace tt {

GlyphAtlas::GlyphAtlas(std::string name, int pageSize)
    : name_(std::move(name)), pageSize_(pageSize) {}

void GlyphAtlas::NewPage() {
    auto tex = std::make_shared<Texture>();
    tex->name = fmt::format("{} glyphs {}", name_, pages_.size());
    tex->width = tex->height = pageSize_;
    // White with zero alpha: the colour under a glyph's soft edge stays white.
    tex->pixels.assign(static_cast<size_t>(pageSize_) * pageSize_ * 4, 255);
    for (size_t i = 3; i < tex->pixels.size(); i += 4) tex->pixels[i] = 0;
    tex->MarkDirty();
    pages_.push_back({std::move(tex), {}, 0});
}

bool GlyphAtlas::Place(Page& page, int width, int height, int& x, int& y) {
    // A shelf takes glyphs up to a quarter shorter than itself, so sizes do not mix much.
    for (Shelf& s : page.shelves) {
        if (height <= s.height && height * 4 >= s.height * 3 && s.x + width <= pageSize_) {
            x = s.x;
            y = s.y;
            s.x += width;
            return true;
        }
    }
    if (page.top + height > pageSize_ || width > pageSize_) return false;
    page.shelves.push_back({page.top, height, width});
    x = 0;
    y = page.top;
    page.top += height;
    return true;
}

bool GlyphAtlas::Add(int width, int height, const uint8_t* coverage, int pitch, Slot& out) {
    int w = width + 2 * PADDING, h = height + 2 * PADDING;
    if (w > pageSize_ || h > pageSize_) return false;
    int x = 0, y = 0;
    if (pages_.empty() || !Place(pages_.back(), w, h, x, y)) {
        NewPage();
        Place(pages_.back(), w, h, x, y);
    }
    out = {static_cast<int>(pages_.size() - 1), x + PADDING, y + PADDING};
    Texture& tex = *pages_.back().texture;
    for (int row = 0; row < height; ++row) {
        // FreeType rows run top to bottom, texture rows bottom to top.
        const uint8_t* src = coverage + static_cast<ptrdiff_t>(row) * pitch;
        size_t dstRow = static_cast<size_t>(out.y + height - 1 - row);
        uint8_t* dst = &tex.pixels[(dstRow * pageSize_ + out.x) * 4];
        for (int col = 0; col < width; ++col) dst[col * 4 + 3] = src[col];
    }
    tex.MarkDirty();
    return true;
}

}  // namespace tt
