/*
 * Finds font files, opens them through FreeType and turns characters into glyphs on atlas pages. A
 * font is a chain of faces tried in order, each with an optional bold file. GetGlyph rasterises a
 * character the first time a size and weight is asked for and answers from its cache afterwards.
 * Opened files are shared between fonts, and so is a face's active size, so code that needs scaled
 * data must call Activate first.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/ui/GlyphAtlas.h"

namespace tt {

namespace {

namespace fs = std::filesystem;

// FreeType is started once, on first use. A failure is remembered as null, and OpenFace then
// returns null for each file.
FT_Library Library() {
    // Never released: faces held by static caches may outlive any exit-time teardown order.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            log::Error("FreeType did not start; text will not be drawn");
            lib = nullptr;
        }
        return lib;
    }();
    return library;
}

std::vector<std::string>& SearchFolders() {
    static std::vector<std::string> folders = {"/usr/share/fonts/truetype/dejavu",
                                               "/usr/share/fonts/truetype/vlgothic"};
    return folders;
}

/// One opened font file, shared by every font that uses it.
struct FaceFile {
    FT_Face face = nullptr;
    std::string path;
    // Sizes already set up for this face, by pixel size; the face owns them.
    std::map<int, FT_Size> sizes;

    ~FaceFile() {
        if (face) FT_Done_Face(face);  // also frees its sizes
    }
    bool Activate(int pixelSize) {
        auto it = sizes.find(pixelSize);
        if (it != sizes.end()) return FT_Activate_Size(it->second) == 0;
        // One FT_Size per pixel size: switching sizes then skips re-running the hinting setup.
        FT_Size size = nullptr;
        if (FT_New_Size(face, &size) != 0 || FT_Activate_Size(size) != 0) return false;
        // This call changes the face's active size, so the new FT_Size has to be activated first
        // or another entry's size would be overwritten. A width of 0 means the same as the height.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        sizes.emplace(pixelSize, size);
        return true;
    }
};

std::shared_ptr<FaceFile> OpenFace(const std::string& path) {
    // Weak references: a file stays open while some font holds it, is closed with the last one,
    // and is opened afresh when asked for again.
    static std::map<std::string, std::weak_ptr<FaceFile>> open;
    if (auto it = open.find(path); it != open.end())
        if (auto face = it->second.lock()) return face;
    FT_Library lib = Library();
    if (!lib) return nullptr;
    auto file = std::make_shared<FaceFile>();
    file->path = path;
    if (FT_New_Face(lib, path.c_str(), 0, &file->face) != 0) {
        // Leaves the destructor nothing to release.
        file->face = nullptr;
        return nullptr;
    }
    open[path] = file;
    return file;
}

// Looks beside the file: "Some.ttf" gives "Some-Bold.ttf" in the same folder, or an empty string
// when there is no such file.
std::string BoldSibling(const std::string& path) {
    fs::path p(path);
    fs::path bold = p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string());
    std::error_code ec;
    return fs::is_regular_file(bold, ec) ? bold.string() : std::string();
}

}  // namespace

struct Font::Impl {
    struct Entry {
        std::shared_ptr<FaceFile> regular, bold;  // bold null: emboldened from the regular file
    };
    std::string name;
    // In order of preference. Cached glyphs store their index into it, so changing it after Make
    // would tie them to the wrong file.
    std::vector<Entry> chain;
    GlyphAtlas atlas{"font"};
    // Adding to an unordered_map leaves its elements in place, so pointers handed out by GetGlyph
    // survive later insertions.
    std::unordered_map<uint64_t, Glyph> glyphs;
    mutable std::unordered_map<int, FontMetrics> metrics;
    // Limits the log to one error per character, whether the glyph is missing or fails to load, at
    // whatever size or weight.
    std::unordered_set<char32_t> reportedMissing;

    FaceFile* FileOf(const Glyph& g) const {
        const Entry& e = chain[static_cast<size_t>(g.face)];
        return (g.boldFile ? e.bold : e.regular).get();
    }
    Glyph Rasterise(char32_t cp, int px, bool bold);
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

void Font::AddSearchFolder(std::string folder) {
    SearchFolders().push_back(std::move(folder));
}

// Tries the resource root, then the name as a plain path, then the search folders in the order
// they were added. The first existing file wins, and an empty result means none was found.
std::string Font::FindFile(const std::string& name) {
    std::error_code ec;
    if (name.empty()) return {};
    if (!Resources::root().empty())
        if (std::string asset = Resources::AssetPath(name); fs::is_regular_file(asset, ec))
            return asset;
    if (fs::is_regular_file(name, ec)) return name;
    std::string base = fs::path(name).filename().string();
    for (const std::string& folder : SearchFolders()) {
        // Each folder is tried with the name as given and then with its last part, so
        // "fonts/A.ttf" is also found as "A.ttf".
        for (const std::string& candidate : {name, base}) {
            if (candidate.empty()) continue;
            fs::path p = fs::path(folder) / candidate;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    }
    return {};
}

std::shared_ptr<Font> Font::Make(const std::string& name, const std::vector<std::string>& files) {
    std::shared_ptr<Font> font(new Font());
    font->impl_->name = name;
    font->impl_->atlas = GlyphAtlas(name);
    for (const std::string& file : files) {
        std::string path = FindFile(file);
        std::shared_ptr<FaceFile> face = path.empty() ? nullptr : OpenFace(path);
        // A file that fails is left out of the chain, and those after it move up one place.
        if (!face) {
            log::Error("font file '{}' could not be opened; skipped", file);
            continue;
        }
        // The Latin file's bold face is looked up by its own name through the search path; other
        // files need a "-Bold" neighbour. Without either, bold text is emboldened from the regular
        // face.
        std::string boldPath =
            fs::path(file).filename() == LATIN_FILE ? FindFile(LATIN_BOLD_FILE) : BoldSibling(path);
        std::shared_ptr<FaceFile> bold = boldPath.empty() ? nullptr : OpenFace(boldPath);
        font->impl_->chain.push_back({std::move(face), std::move(bold)});
    }
    if (font->impl_->chain.empty())
        log::Error("font '{}' has no usable face; its text stays blank", name);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // Built on the first call and kept from then on, so search folders added later do not affect
    // it.
    static std::shared_ptr<Font> font = Make("DejaVu Sans", {LATIN_FILE, JAPANESE_FILE});
    return font;
}

std::shared_ptr<Font> Font::Japanese() {
    static std::shared_ptr<Font> font = Make("VL Gothic", {JAPANESE_FILE, LATIN_FILE});
    return font;
}

std::shared_ptr<Font> Font::LoadAsset(const std::string& path) {
    std::string found = FindFile(path);
    // Opening the face here tests that the file is readable before a font is built around it.
    if (found.empty() || !OpenFace(found)) {
        std::shared_ptr<Font> fallback = Default();
        log::Error("font '{}' not found or unreadable; using {}", path, fallback->name());
        return fallback;
    }
    // One font (and one atlas) per file while anyone holds it, so labels batch together.
    static std::map<std::string, std::weak_ptr<Font>> loaded;
    if (auto it = loaded.find(found); it != loaded.end())
        if (std::shared_ptr<Font> font = it->second.lock()) return font;
    std::string file = fs::path(found).filename().string();
    // The requested file leads the chain, so the fallback faces serve only characters it lacks.
    std::vector<std::string> chain = {found};
    // The other Debian faces stand behind every font, so no character shows as a box.
    for (const char* extra : {LATIN_FILE, JAPANESE_FILE})
        if (file != extra) chain.push_back(extra);
    std::shared_ptr<Font> font = Make(fs::path(found).stem().string(), chain);
    loaded[found] = font;
    return font;
}

const std::string& Font::name() const {
    return impl_->name;
}
size_t Font::faceCount() const {
    return impl_->chain.size();
}
size_t Font::pageCount() const {
    return impl_->atlas.pageCount();
}
const std::shared_ptr<Texture>& Font::page(int index) const {
    return impl_->atlas.page(static_cast<size_t>(index));
}

// Asks the regular faces only, as Rasterise does when it picks a chain entry.
bool Font::HasCharacter(char32_t codepoint) const {
    for (const Impl::Entry& e : impl_->chain)
        if (FT_Get_Char_Index(e.regular->face, codepoint) != 0) return true;
    return false;
}

FontMetrics Font::Metrics(int pixelSize) const {
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    if (auto it = impl_->metrics.find(pixelSize); it != impl_->metrics.end()) return it->second;
    // Estimates for when no face can be activated: 20 pixels give an ascender of 16, a descender
    // of -4 and a line height of 24.
    FontMetrics m{pixelSize * 4 / 5, -(pixelSize / 5), pixelSize * 6 / 5};
    if (!impl_->chain.empty() && impl_->chain[0].regular->Activate(pixelSize)) {
        const FT_Size_Metrics& sm = impl_->chain[0].regular->face->size->metrics;
        // FreeType gives these in 1/64 pixel. The ascender rounds up and the negative descender
        // down, so glyphs are not cut off: 1190 (18.6) becomes 19 and -300 (-4.7) becomes -5. Line
        // height rounds to the nearest pixel.
        m.ascender = static_cast<int>((sm.ascender + 63) >> 6);
        m.descender = static_cast<int>(sm.descender >> 6);
        m.lineHeight = static_cast<int>((sm.height + 32) >> 6);
    }
    impl_->metrics.emplace(pixelSize, m);
    return m;
}

// Fills in the glyph step by step and returns early with what it has, so a character without a
// picture can still carry its advance. The caller must make sure that the chain is not empty.
Glyph Font::Impl::Rasterise(char32_t cp, int px, bool bold) {
    Glyph g;
    size_t entry = chain.size();
    for (size_t i = 0; i < chain.size(); ++i) {
        if (FT_Get_Char_Index(chain[i].regular->face, cp) != 0) {
            entry = i;
            break;
        }
    }
    if (entry == chain.size()) {
        if (reportedMissing.insert(cp).second)
            log::Error("font '{}' has no glyph for U+{:04X}; drawn as a box", name,
                       static_cast<uint32_t>(cp));
        // The first face then supplies glyph index 0, which FreeType fonts reserve for the
        // missing-character shape.
        entry = 0;
    }
    g.face = static_cast<int>(entry);
    FaceFile* file = chain[entry].regular.get();
    uint32_t index = FT_Get_Char_Index(file->face, cp);
    if (bold && chain[entry].bold) {
        // The bold file is used if it has the character, or if the regular one lacks it too.
        // Otherwise the regular glyph stays and is emboldened below.
        if (uint32_t b = FT_Get_Char_Index(chain[entry].bold->face, cp); b != 0 || index == 0) {
            file = chain[entry].bold.get();
            index = b;
            g.boldFile = true;
        }
    }
    g.index = index;
    bool synthetic = bold && !g.boldFile;
    if (!file->Activate(px) || FT_Load_Glyph(file->face, index, FT_LOAD_TARGET_LIGHT) != 0) {
        if (reportedMissing.insert(cp).second)
            log::Error("font '{}' could not load the glyph for U+{:04X}", name,
                       static_cast<uint32_t>(cp));
        return g;
    }
    FT_GlyphSlot slot = file->face->glyph;
    // Has to come before the advance is read and the glyph rendered, because emboldening changes
    // both the outline and the advance.
    if (synthetic) FT_GlyphSlot_Embolden(slot);
    // Rounds 1/64 pixels to the nearest whole one: 600 is 9.375 and becomes 9.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    // A space ends here: it has an advance but no pixels, so it takes no room on the atlas.
    if (g.width == 0 || g.height == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    GlyphAtlas::Slot at;
    // The pitch goes along because bitmap rows may be longer in memory than the glyph is wide.
    if (!atlas.Add(g.width, g.height, bm.buffer, bm.pitch, at)) {
        log::Error("font '{}': glyph U+{:04X} at {} px is larger than an atlas page", name,
                   static_cast<uint32_t>(cp), px);
        return g;
    }
    float size = static_cast<float>(atlas.pageSize());
    g.page = at.page;
    // Atlas pixels become fractions of the page: on a page of 1024, a glyph at x 128 and 16 wide
    // spans 0.125 to 0.140625.
    g.uvMin = Vec2(static_cast<float>(at.x), static_cast<float>(at.y)) / size;
    g.uvMax = Vec2(static_cast<float>(at.x + g.width), static_cast<float>(at.y + g.height)) / size;
    return g;
}

const Glyph* Font::GetGlyph(char32_t codepoint, int pixelSize, bool bold) {
    // Null only for a font without faces; a character that failed to load still yields an entry.
    if (impl_->chain.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    // The character fills the low 32 bits, the size the bits from 32 up and the bold flag bit 63.
    // A positive int never reaches bit 63, so keys cannot collide.
    uint64_t key = static_cast<uint64_t>(codepoint) | (static_cast<uint64_t>(pixelSize) << 32) |
                   (bold ? (1ull << 63) : 0);
    auto it = impl_->glyphs.find(key);
    // Failed results are cached as well, so they are not attempted again on each request.
    if (it == impl_->glyphs.end())
        it = impl_->glyphs.emplace(key, impl_->Rasterise(codepoint, pixelSize, bold)).first;
    return &it->second;
}

int Font::Kerning(const Glyph& left, const Glyph& right, int pixelSize) const {
    // Glyph indices mean something only within their own file, so a pair from two files gets no
    // kerning.
    if (left.face != right.face || left.boldFile != right.boldFile || impl_->chain.empty())
        return 0;
    FaceFile* file = impl_->FileOf(left);
    if (!file || !FT_HAS_KERNING(file->face)) return 0;
    FT_Vector k{0, 0};
    // Unscaled, so no size needs to be active; rounded to whole pixels like the advances.
    if (FT_Get_Kerning(file->face, left.index, right.index, FT_KERNING_UNSCALED, &k) != 0) return 0;
    // Font units are scaled by the em size: -100 units at 20 pixels with 2048 units per em is
    // -0.98, which rounds to -1.
    double px = static_cast<double>(k.x) * pixelSize / file->face->units_per_EM;
    return static_cast<int>(std::lround(px));
}

}  // namespace tt
