#pragma once
// A typeface for the 2D layer and world labels: glyphs rasterised with FreeType at the pixel
// size they are shown at, packed into an atlas on first use. A font is a chain of faces tried
// glyph by glyph, so Latin and Japanese mix in one label.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace tt {

class GlyphAtlas;

/// Line metrics in pixels at one size.
struct FontMetrics {
    int ascender = 0;    // above the baseline
    int descender = 0;   // below it, negative
    int lineHeight = 0;  // baseline to baseline
};

/// One rasterised glyph at one size. Pixel values; y up from the baseline.
struct Glyph {
    int face = 0;           // position in the font's face chain
    bool boldFile = false;  // taken from the face's bold file rather than its regular one
    uint32_t index = 0;     // glyph index in that file
    int advance = 0;
    int left = 0;  // bitmap's left edge from the pen
    int top = 0;   // bitmap's top edge above the baseline
    int width = 0, height = 0;
    int page = -1;  // atlas page; -1 when there is nothing to draw (a space)
    Vec2 uvMin{0.0f}, uvMax{0.0f};
};

class Font {
public:
    /// The Latin face (with its bold file) and the Japanese face, as Debian installs them.
    static constexpr const char* LATIN_FILE = "DejaVuSans.ttf";
    static constexpr const char* LATIN_BOLD_FILE = "DejaVuSans-Bold.ttf";
    static constexpr const char* JAPANESE_FILE = "VL-Gothic-Regular.ttf";
    /// Sizes are clamped to this many pixels.
    static constexpr int MAX_PIXEL_SIZE = 512;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The font in `path` (found as FindFile finds it), with a "<name>-Bold" file beside it for
    /// bold when there is one, and the Latin and Japanese faces as fallbacks. The default font,
    /// with an error line, when it cannot be read. The same file gives the same font while
    /// anyone holds it.
    static std::shared_ptr<Font> LoadAsset(const std::string& path);
    /// Latin first (bold from its bold file), then Japanese.
    static std::shared_ptr<Font> Default();
    /// Japanese first, then Latin (the debug menu, log-facing labels).
    static std::shared_ptr<Font> Japanese();
    /// Adds a folder searched for font files by name (the system's font folders come first).
    static void AddSearchFolder(std::string folder);
    /// Where a font file is: under the assets folder, as given, or by its file name in the
    /// font folders; empty when nowhere.
    static std::string FindFile(const std::string& name);

    const std::string& name() const;
    size_t faceCount() const;
    /// The glyph of `codepoint` at `pixelSize`, rasterised on first use: from the first face
    /// that has it, else the first face's missing-glyph box (logged once per character).
    /// Null only for a font without any face.
    const Glyph* GetGlyph(char32_t codepoint, int pixelSize, bool bold);
    /// Pair kerning in pixels (0 across faces).
    int Kerning(const Glyph& left, const Glyph& right, int pixelSize) const;
    FontMetrics Metrics(int pixelSize) const;
    /// Whether any face of the chain has this character.
    bool HasCharacter(char32_t codepoint) const;
    const std::shared_ptr<Texture>& page(int index) const;
    size_t pageCount() const;

private:
    struct Impl;
    Font();
    static std::shared_ptr<Font> Make(const std::string& name,
                                      const std::vector<std::string>& chain);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tt
