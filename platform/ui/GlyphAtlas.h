#pragma once
// Pages of glyph bitmaps packed into textures as glyphs are first needed. Each page is an
// RGBA texture of white pixels whose alpha is the glyph's coverage, so vertex colours tint it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace tt {

class GlyphAtlas {
public:
    static constexpr int DEFAULT_PAGE_SIZE = 1024;
    /// Empty pixels kept around each glyph, so filtering never bleeds a neighbour in.
    static constexpr int PADDING = 1;

    explicit GlyphAtlas(std::string name, int pageSize = DEFAULT_PAGE_SIZE);

    struct Slot {
        int page = 0;
        int x = 0, y = 0;  // lower-left pixel of the bitmap in the page (rows bottom to top)
    };
    /// Copies a coverage bitmap (rows top to bottom, `pitch` bytes apart) into a page, opening
    /// a new page when the current ones are full. False when it is larger than a page.
    bool Add(int width, int height, const uint8_t* coverage, int pitch, Slot& out);

    int pageSize() const { return pageSize_; }
    size_t pageCount() const { return pages_.size(); }
    const std::shared_ptr<Texture>& page(size_t index) const { return pages_[index].texture; }

private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        std::shared_ptr<Texture> texture;
        std::vector<Shelf> shelves;
        int top = 0;  // first row above the last shelf
    };
    bool Place(Page& page, int width, int height, int& x, int& y);
    void NewPage();

    std::string name_;
    int pageSize_;
    std::vector<Page> pages_;
};

}  // namespace tt
