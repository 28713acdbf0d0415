/*
 * Turns decoded text into positioned glyphs in stages: markup becomes styled runs, runs become
 * items with advances and kerning, items are broken into lines, lines get baselines, and the lines
 * that fit become quads. Pen positions and line measures are whole pixels at the rasterised size,
 * and results are divided by pixelsPerUnit only when stored. Lines refer to items by index, so the
 * item list must keep its order and size once lines are broken.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"
#include "platform/ui/RichText.h"

namespace tt {

namespace {

constexpr int TAB_SPACES = 4;

bool IsCjk(char32_t c) {
    // These scripts can break between characters without a space. Hangul syllables and full-width
    // forms are counted in.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters a line may not start with (closing marks, small kana) or end with (opening marks).
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view SET =
        U"、。，．・：；？！ーゝゞヽヾ々」』）〕］｝〉》】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ"
        U"ヵヶ,.!?:;)]}%";
    return SET.find(c) != std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view SET = U"「『（〔［｛〈《【([{";
    return SET.find(c) != std::u32string_view::npos;
}

// One character ready for placing. style points into the list of runs, so that list must outlive
// the items and stay unchanged. glyph is null only for a newline.
struct Item {
    const Glyph* glyph = nullptr;
    char32_t ch = 0;
    int px = 0;
    int advance = 0;
    int kern = 0;  // pen move before this item, unless it starts a line
    bool space = false;
    bool newline = false;
    bool breakBefore = false;  // a line may start here
    const TextStyle* style = nullptr;
    FontMetrics metrics;
    int x = 0;  // pen position within its line
};

// Covers the items from begin up to but not including end; the newline that closes a line lies
// outside it. The descender is negative below the baseline, hence the minimum and the
// subtractions.
struct Line {
    size_t begin = 0, end = 0;
    int width = 0;
    int ascender = 0, descender = 0, height = 0;
};

int PixelSize(int units, float ppu) {
    // At least 1 and at most the font's limit: 24 units at a scale of 1.5 give 36 pixels, and a
    // size that is not finite gives 1.
    float px = static_cast<float>(units) * ppu;
    return std::clamp(static_cast<int>(std::lround(math::IsFinite(px) ? px : 1.0f)), 1,
                      Font::MAX_PIXEL_SIZE);
}

std::vector<Item> MakeItems(Font& font, const std::vector<TextRun>& runs,
                            const TextLayoutSettings& s) {
    std::vector<Item> items;
    for (const TextRun& run : runs) {
        int px = PixelSize(run.style.size > 0 ? run.style.size : s.fontSize, s.pixelsPerUnit);
        bool bold = s.bold || run.style.bold;
        FontMetrics metrics = font.Metrics(px);
        for (char32_t c : run.text) {
            Item it;
            it.ch = c;
            it.px = px;
            it.style = &run.style;
            it.metrics = metrics;
            if (c == '\n') {
                it.newline = true;
                items.push_back(it);
                continue;
            }
            // Dropping the carriage return makes a CR LF pair count as one line break.
            if (c == '\r' || (c < 0x20 && c != '\t')) continue;
            it.space = c == ' ' || c == '\t' || c == 0x3000;
            it.glyph = font.GetGlyph(c == '\t' ? U' ' : c, px, bold);
            // A character without a glyph is left out entirely, so Build can follow the glyph
            // pointer of the items inside a line.
            if (!it.glyph) continue;
            // A tab is four spaces wide wherever it stands; there are no tab stops.
            it.advance = it.glyph->advance * (c == '\t' ? TAB_SPACES : 1);
            if (!items.empty()) {
                const Item& prev = items.back();
                if (!prev.newline && prev.glyph && prev.px == px)
                    it.kern = font.Kerning(*prev.glyph, *it.glyph, px);
                // A line may start after a space or next to a CJK character, unless the marks
                // forbid it. A space itself may not start one, so spaces stay at the end of the
                // line before.
                it.breakBefore = !it.space && !prev.newline &&
                                 (prev.space || ((IsCjk(c) || IsCjk(prev.ch)) &&
                                                 !NoBreakBefore(c) && !NoBreakAfter(prev.ch)));
            }
            items.push_back(it);
        }
    }
    return items;
}

void CloseLine(std::vector<Item>& items, size_t begin, size_t end, const FontMetrics& base,
               std::vector<Line>& lines) {
    Line line{begin, end};
    int x = 0;
    for (size_t k = begin; k < end; ++k) {
        Item& it = items[k];
        // The first item's kerning belongs to a neighbour on the previous line, so it is left out.
        if (k > begin) x += it.kern;
        it.x = x;
        x += it.advance;
        // The width ends at the last item that is not a space, so trailing spaces do not push
        // centred or right-aligned text aside.
        if (!it.space) line.width = x;
    }
    bool any = false;
    for (size_t k = begin; k < end; ++k) {
        const FontMetrics& m = items[k].metrics;
        // The largest run decides, so a line with one enlarged word makes room for it.
        line.ascender = any ? std::max(line.ascender, m.ascender) : m.ascender;
        line.descender = any ? std::min(line.descender, m.descender) : m.descender;
        line.height = any ? std::max(line.height, m.lineHeight) : m.lineHeight;
        any = true;
    }
    if (!any) {
        // An empty line is as tall as the newline that ended it, else the label's size.
        const FontMetrics& m = end < items.size() && items[end].newline ? items[end].metrics : base;
        line.ascender = m.ascender;
        line.descender = m.descender;
        line.height = m.lineHeight;
    }
    lines.push_back(line);
}

std::vector<Line> BreakLines(std::vector<Item>& items, int limit, bool wrap,
                             const FontMetrics& base) {
    std::vector<Line> lines;
    size_t start = 0;
    int pen = 0;
    size_t lastBreak = 0;  // 0: none on this line (a line never breaks before its first item)
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (it.newline) {
            CloseLine(items, start, i, base, lines);
            start = i + 1;
            pen = 0;
            lastBreak = 0;
            continue;
        }
        if (i > start && it.breakBefore) lastBreak = i;
        int next = pen + (i > start ? it.kern : 0) + it.advance;
        // Spaces may hang past the edge; they are not counted in the line's width.
        if (wrap && !it.space && next > limit && i > start) {
            // Cuts at the latest allowed break, or in front of this item when a single word is
            // wider than the line. With a limit of 100 and 10 per character, eight letters, a
            // space and "bbb" overflow at the second b, and the cut falls before the first.
            size_t cut = lastBreak > start ? lastBreak : i;
            CloseLine(items, start, cut, base, lines);
            start = cut;
            pen = 0;
            lastBreak = 0;
            // The items after the cut move to the new line, so the pen is measured again without
            // the first one's kerning, and breaks among them are remembered for the next overflow.
            for (size_t k = start; k < i; ++k) {
                if (k > start && items[k].breakBefore) lastBreak = k;
                pen += (k > start ? items[k].kern : 0) + items[k].advance;
            }
            next = pen + (i > start ? it.kern : 0) + it.advance;
        }
        pen = next;
    }
    // Closes the last line even when it is empty, so empty text has one line and a trailing
    // newline adds another.
    CloseLine(items, start, items.size(), base, lines);
    return lines;
}

}  // namespace

void TextLayout::Build(Font& font, std::u32string_view text, const TextLayoutSettings& s,
                       TextLayoutResult& out) {
    out.glyphs.clear();
    out.lineCount = 0;
    out.size = Vec2(0.0f);
    // Results are divided by this, so zero, negative and non-finite scales fall back to 1.
    const float ppu =
        math::IsFinite(s.pixelsPerUnit) && s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1.0f;
    TextLayoutSettings settings = s;
    settings.pixelsPerUnit = ppu;
    const float spacing = math::IsFinite(s.lineSpacing) ? s.lineSpacing : 1.0f;

    std::vector<TextRun> runs = RichText::Parse(text, s.richText);
    std::vector<Item> items = MakeItems(font, runs, settings);
    FontMetrics base = font.Metrics(PixelSize(s.fontSize, ppu));
    Rect px{s.bounds.x * ppu, s.bounds.y * ppu, s.bounds.width * ppu, s.bounds.height * ppu};
    // Rounded to the nearest pixel, so a width of 199.6 still holds a line of 200.
    int limit = static_cast<int>(std::floor(px.width + 0.5f));
    std::vector<Line> lines = BreakLines(items, limit, s.wrap, base);

    // Baseline of each line below the block's top; the block spans from the first line's
    // ascender to the last line's descender.
    std::vector<int> baselines(lines.size());
    int drop = 0;
    size_t kept = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first baseline lies one ascender below the top; later ones follow by their own
        // line's height times the spacing. With an ascender of 20, a height of 30 and a spacing of
        // 1.5, the baselines are 20 and 65.
        drop += i == 0
                    ? lines[0].ascender
                    : static_cast<int>(std::lround(static_cast<float>(lines[i].height) * spacing));
        baselines[i] = drop;
        // The first line whose bottom passes the rectangle by more than half a pixel is dropped
        // together with those after it.
        if (s.truncate && static_cast<float>(drop - lines[i].descender) > px.height + 0.5f) {
            kept = i;
            break;
        }
    }
    lines.resize(kept);
    // Happens when not even the first line fits; the caller gets the empty result set at the
    // start.
    if (lines.empty()) return;
    int blockHeight = baselines[kept - 1] - lines[kept - 1].descender;

    int column = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(s.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    // The y axis points up, so this is the block's upper edge and baselines are subtracted from
    // it. For a block of 40 in a height of 100, the middle row puts it at 70 above the rectangle's
    // bottom.
    float top = row == 0   ? px.y + px.height
                : row == 1 ? px.y + std::round((px.height + static_cast<float>(blockHeight)) * 0.5f)
                           : px.y + static_cast<float>(blockHeight);
    int widest = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        widest = std::max(widest, line.width);
        // Negative for a line wider than the rectangle, which then sticks out on both sides when
        // centred and on the left when right-aligned.
        float free = px.width - static_cast<float>(line.width);
        float left = px.x + (column == 0   ? 0.0f
                             : column == 1 ? std::round(free * 0.5f)
                                           : std::round(free));
        float baseline = top - static_cast<float>(baselines[li]);
        for (size_t k = line.begin; k < line.end; ++k) {
            const Item& it = items[k];
            const Glyph& g = *it.glyph;
            // A glyph on no page adds no quad, but its advance has already moved the items after
            // it.
            if (g.page < 0) continue;
            Vec2 lo(left + static_cast<float>(it.x + g.left),
                    baseline + static_cast<float>(g.top - g.height));
            Vec2 hi = lo + Vec2(static_cast<float>(g.width), static_cast<float>(g.height));
            LaidGlyph laid{lo / ppu, hi / ppu,        g.uvMin,           g.uvMax,
                           g.page,   it.style->color, it.style->hasColor};
            out.glyphs.push_back(laid);
        }
    }
    // Groups the glyphs by page so the mesh switches textures less often; the stable sort keeps
    // reading order within a page.
    std::stable_sort(out.glyphs.begin(), out.glyphs.end(),
                     [](const LaidGlyph& a, const LaidGlyph& b) { return a.page < b.page; });
    out.lineCount = static_cast<int>(lines.size());
    // Measured over the lines that were kept, so truncated text reports the smaller size.
    out.size = Vec2(static_cast<float>(widest), static_cast<float>(blockHeight)) / ppu;
}

}  // namespace tt
