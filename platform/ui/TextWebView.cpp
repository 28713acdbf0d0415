/*
 * Loads a page over HTTP, converts it to styled text and draws it as scrollable glyph quads inside
 * screen margins. LoadURL starts the request; Update polls it and hands the result to Finish,
 * which leads to Converted or Fail, and both end in Show, which swaps the paragraphs and marks the
 * layout dirty. PopulateMesh then calls Layout, which adds lines in time-limited slices kept
 * between frames. Line positions are pixels with y running down from the page top, turned into
 * local units only when drawn. Large pages are converted on a worker thread that shares only a
 * Conversion with the view.
 */
#include "platform/ui/TextWebView.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/net/HttpAddress.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LogText.h"
#include "platform/render/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Utf8.h"

namespace tt {

TT_REGISTER_COMPONENT(TextWebView);

/// A page converted on a worker thread. The thread owns a share, so a view that goes away
/// (or loads another page) just drops its share and never waits.
struct TextWebView::Conversion {
    // Set last by the worker with release order and read in Update with acquire order, so once it
    // is true the text is complete and the worker no longer writes to it.
    std::atomic<bool> done{false};
    StyledText text;
};

namespace {

const Color TEXT_COLOR{0.1f, 0.1f, 0.1f, 1.0f};
const Color LINK_COLOR{0.05f, 0.3f, 0.75f, 1.0f};
const Color NOTICE_COLOR{0.45f, 0.45f, 0.45f, 1.0f};
constexpr float ITALIC_SLANT = 0.2f;
constexpr float HEADING_SCALE[7] = {1.0f, 1.6f, 1.4f, 1.25f, 1.1f, 1.0f, 1.0f};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

/// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

/// One character with the style it is drawn in.
struct Item {
    char32_t c;
    const StyledRun* run;
    float advance;
    // Null for a newline and wherever the font returns no glyph; the advance is then 0.
    const Glyph* glyph;
};

}  // namespace

void TextWebView::Init(bool transparent, std::function<void(const std::string&)> pageLoaded) {
    transparent_ = transparent;
    pageLoaded_ = std::move(pageLoaded);
}

void TextWebView::SetMargins(int left, int top, int right, int bottom) {
    margins_[0] = left;
    margins_[1] = top;
    margins_[2] = right;
    margins_[3] = bottom;
    marginsSet_ = true;
    // No real screen size is -1, so ApplyMargins lays out the parents again even when the window
    // has not changed.
    appliedScreen_ = Vec2(-1.0f);
    ApplyMargins();
}

void TextWebView::SetVisibility(bool visible) {
    visible_ = visible;
    raycastTarget = visible_ && room_;
}

void TextWebView::SetFallbackPage(std::string html) { fallbackHtml_ = std::move(html); }

void TextWebView::LoadURL(const std::string& url) {
    // The earlier request and conversion are dropped first, so a late result of the previous page
    // cannot replace this one.
    request_ = HttpRequest{};
    conversion_.reset();
    url_ = url;
    if (url.empty()) {
        Show(State::Fallback, HtmlText::Convert(fallbackHtml_, "text/html"), {});
        return;
    }
    StyledParagraph loading;
    loading.runs.push_back(StyledRun{LOADING_TEXT, false, true, false});
    StyledText text;
    text.paragraphs.push_back(std::move(loading));
    Show(State::Loading, std::move(text), {});
    request_ = HttpClient::Get().Get(url);
}

// Page changes go through here: scrolling returns to the top, and the dirty flag makes the next
// Layout start over, since the existing lines belong to the old paragraphs.
void TextWebView::Show(State state, StyledText page, std::string notice) {
    state_ = state;
    page_ = std::move(page);
    notice_ = std::move(notice);
    noticeParagraph_ = StyledParagraph{};
    if (!notice_.empty()) noticeParagraph_.runs.push_back(StyledRun{notice_, false, true, false});
    scroll_ = 0.0f;
    dirty_ = true;
}

// The fallback page appears below the notice, and the suffix is added only when that page has
// something to read.
void TextWebView::Fail(const std::string& kind, const std::string& error, std::string notice) {
    log::Error("page load failed: {} {}: {}", kind, HttpAddress::ForLog(url_), LogEscape(error));
    StyledText fallback = HtmlText::Convert(fallbackHtml_, "text/html");
    if (fallback.HasVisibleText()) notice += FALLBACK_SUFFIX;
    Show(State::Failed, std::move(fallback), std::move(notice));
}

void TextWebView::Finish(const HttpResult& result) {
    switch (result.kind) {
        case HttpResultKind::Ok: break;
        case HttpResultKind::Cancelled: return;
        case HttpResultKind::Timeout:
            Fail(HttpResultKindName(result.kind), result.error, "The page took too long to load.");
            return;
        case HttpResultKind::HttpError:
            Fail(HttpResultKindName(result.kind), result.error,
                 "The page is not available (HTTP " + std::to_string(result.status) + ").");
            return;
        case HttpResultKind::TooLarge:
            Fail(HttpResultKindName(result.kind), result.error, "The page cannot be shown here.");
            return;
        case HttpResultKind::TlsError:
        case HttpResultKind::Refused:
            Fail(HttpResultKindName(result.kind), result.error, "The page's address could not be verified as secure.");
            return;
        case HttpResultKind::Offline:
        case HttpResultKind::TooManyRedirects:
            Fail(HttpResultKindName(result.kind), result.error, "The page could not be reached.");
            return;
    }
    // A declared content type wins; the body is sniffed only when there is none. The first problem
    // found below is the one logged, so an encoded body is reported before its type is looked at.
    const std::string type = result.contentType.empty() ? HtmlText::SniffType(result.body) : result.contentType;
    std::string problem;
    if (!result.contentEncoding.empty()) problem = "content encoding " + result.contentEncoding;
    else if (!HtmlText::IsShownType(type)) problem = "content type " + type;
    else if (result.body.empty()) problem = "empty body";
    if (!problem.empty()) {
        Fail("unshown", problem, "The page cannot be shown here.");
        return;
    }
    const std::string finalUrl = result.finalUrl.empty() ? url_ : result.finalUrl;
    if (result.body.size() <= INLINE_CONVERT_BYTES) {
        Converted(HtmlText::Convert(result.body, type, result.charset), finalUrl);
        return;
    }
    HtmlText::PrepareThreads();
    auto job = std::make_shared<Conversion>();
    conversion_ = job;
    conversionFinalUrl_ = finalUrl;
    // The lambda holds copies of the body, type and charset and a share of the job, but not
    // `this`, so the thread can outlive the view.
    std::thread([job, body = result.body, type, charset = result.charset] {
        job->text = HtmlText::Convert(body, type, charset);
        job->done.store(true, std::memory_order_release);
    }).detach();
}

void TextWebView::Converted(StyledText page, const std::string& finalUrl) {
    if (!page.HasVisibleText()) {
        Fail("unshown", "no visible text", "The page cannot be shown here.");
        return;
    }
    Show(State::Loaded, std::move(page), {});
    // The callback may destroy this view; nothing of it is touched afterwards.
    if (pageLoaded_) {
        // Called through a local copy, because a callback that destroys the view or calls Init
        // would otherwise destroy the function while it runs.
        std::function<void(const std::string&)> call = pageLoaded_;
        call(finalUrl);
    }
}

void TextWebView::Update() {
    if (conversion_ && conversion_->done.load(std::memory_order_acquire)) {
        // Taken out of the member first, so a LoadURL made from the page callback starts with an
        // empty slot and this job is not handled twice.
        std::shared_ptr<Conversion> job = std::move(conversion_);
        Converted(std::move(job->text), conversionFinalUrl_);
        return;
    }
    if (!request_.done()) return;
    // Moved to a local so that the result stays alive while Finish reads it, even if the callback
    // starts another load or destroys the view.
    HttpRequest finished = std::move(request_);
    Finish(finished.result());
}

void TextWebView::LateUpdate() { ApplyMargins(); }

void TextWebView::OnDisable() {
    // A view that went away must never show (or report) a late page.
    if (loading()) request_ = HttpRequest{};
    conversion_.reset();
}

void TextWebView::OnDestroy() {
    request_ = HttpRequest{};
    conversion_.reset();
}

// Margins are stored as left, top, right, bottom, while window y grows upwards, so the area starts
// at the bottom margin. A 1920 by 1080 screen with margins 100, 50, 100, 30 gives origin (100, 30)
// and size 1720 by 1000. Margins that leave no room give a zero size, which ApplyMargins turns
// into a false room_.
Rect TextWebView::screenArea() const {
    Vec2 screen(static_cast<float>(Screen::REFERENCE_WIDTH), static_cast<float>(Screen::REFERENCE_HEIGHT));
    if (Scene* s = scene()) screen = s->System<UISystem>().screenSize();
    const float w = screen.x - static_cast<float>(margins_[0] + margins_[2]);
    const float h = screen.y - static_cast<float>(margins_[1] + margins_[3]);
    if (!(w > 0.0f) || !(h > 0.0f)) return {static_cast<float>(margins_[0]), static_cast<float>(margins_[3]), 0, 0};
    return {static_cast<float>(margins_[0]), static_cast<float>(margins_[3]), w, h};
}

void TextWebView::ApplyMargins() {
    if (!marginsSet_ || !gameObject()) return;
    const Rect area = screenArea();
    const Vec2 screen(area.x + area.width + static_cast<float>(margins_[2]),
                      area.y + area.height + static_cast<float>(margins_[1]));
    // After a resize the parents are laid out first, so the page gets its place (and its
    // one new layout) in the same frame.
    if (screen != appliedScreen_ && scene()) scene()->System<UISystem>().LayoutNow();
    appliedScreen_ = screen;
    room_ = area.width > 0.0f && area.height > 0.0f;
    raycastTarget = visible_ && room_;
    RectTransform* rt = RectTransform::Of(*gameObject());
    if (!rt) rt = gameObject()->AddComponent<RectTransform>();
    GameObject* parent = gameObject()->parent();
    RectTransform* parentRt = parent ? RectTransform::Of(*parent) : nullptr;
    Vec2 lo = area.min(), hi = area.max();
    if (parentRt) {
        // Window pixels into the parent's units, so any parent placement works.
        if (!parentRt->ScreenPointToLocal(area.min(), lo) || !parentRt->ScreenPointToLocal(area.max(), hi)) {
            room_ = false;
            raycastTarget = false;
            return;
        }
        // The rect's min is the pivot offset negated: a rect starting at (-400, -300) with size
        // 800 by 600 puts the anchors at (0.5, 0.5). An empty parent uses the middle, which avoids
        // dividing by zero.
        const Rect pr = parentRt->rect();
        // Anchored at the parent's pivot, which is its local origin.
        const Vec2 pivotAnchor = pr.size().x > 0.0f && pr.size().y > 0.0f ? -pr.min() / pr.size() : Vec2(0.5f);
        rt->anchorMin = rt->anchorMax = pivotAnchor;
    } else {
        rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    }
    rt->pivot = Vec2(0.5f);
    // Both anchors are the same point, so sizeDelta is the full size of the page.
    rt->sizeDelta = glm::max(hi - lo, Vec2(0.0f));
    rt->SetAnchoredPosition((lo + hi) * 0.5f);
    rt->LayoutNow();
}

// Zero when the page is shorter than the view. While Layout is still adding blocks, the page
// height and so this limit keep growing.
float TextWebView::maxScroll() const { return std::max(0.0f, pageHeight_ - viewHeightPx_); }

void TextWebView::ScrollBy(float pixels) {
    // A NaN would pass through clamp and remain in scroll_ until the next Show.
    if (!std::isfinite(pixels)) return;
    scroll_ = std::clamp(scroll_ + pixels, 0.0f, maxScroll());
}

bool TextWebView::HandlesPointer(PointerEventKind kind) const {
    // Presses and clicks stop here too, so nothing under or around the page reacts to them.
    return kind == PointerEventKind::Drag || kind == PointerEventKind::Press || kind == PointerEventKind::Click;
}

void TextWebView::OnDrag(const PointerEventData& e) {
    // Window y grows upwards: dragging up moves further down the page.
    ScrollBy(e.delta.y);
}

// Breaks one paragraph into lines and moves y past it. The runs are first flattened into
// characters with glyphs and advances; that list is then cut at newlines or where the width runs
// out, and emit places the quads of each cut. `y` carries over from block to block, so blocks must
// be laid out in order.
void TextWebView::LayoutBlock(Font& font, const Block& block, float width, float ppu, float& y) {
    const StyledParagraph& p = *block.paragraph;
    const int heading = std::clamp(p.heading, 0, 6);
    const float sizeUnits = BODY_SIZE * HEADING_SCALE[heading];
    const int px = std::max(1, static_cast<int>(std::lround(sizeUnits * ppu)));
    const FontMetrics m = font.Metrics(px);
    const float lineHeight = static_cast<float>(std::max(m.lineHeight, 1));
    // Each list level moves the text by 1.5 times the pixel size: depth 2 at 20 pixels gives 60.
    const float indent = static_cast<float>(std::min(p.listDepth, 8)) * 1.5f * static_cast<float>(px);
    const float avail = std::max(width - indent, static_cast<float>(px));
    const bool bold = heading > 0;

    std::vector<Item> items;
    for (const StyledRun& r : p.runs)
        for (char32_t c : DecodeUtf8(r.text)) {
            if (c == U'\r') continue;
            const Glyph* g = c == U'\n' ? nullptr : font.GetGlyph(c == U'\t' ? U' ' : c, px, bold || r.bold);
            items.push_back({c, &r, g ? static_cast<float>(g->advance) : 0.0f, g});
        }

    // Places items from `from` up to but not including `to` as one line. Trailing spaces are
    // trimmed except in preformatted text, so they get no link underline.
    auto emit = [&](size_t from, size_t to, bool first) {
        while (!p.pre && to > from && IsSpace(items[to - 1].c)) --to;
        Line line;
        line.top = y;
        line.bottom = y + lineHeight;
        // Glyph tops are measured up from the baseline while page y runs down: a line at 100 with
        // ascender 20 has its baseline at 120, and a glyph with top 15 starts at 105.
        const float baseline = y + static_cast<float>(m.ascender);
        float pen = indent;
        if (first && p.bullet) {
            if (const Glyph* b = font.GetGlyph(U'\u2022', px, false); b && b->page >= 0) {
                const float bx = indent - static_cast<float>(px);
                line.quads.push_back({{bx + static_cast<float>(b->left), baseline - static_cast<float>(b->top)},
                                      {bx + static_cast<float>(b->left + b->width),
                                       baseline - static_cast<float>(b->top - b->height)},
                                      b->uvMin, b->uvMax, b->page, block.color, false, baseline});
            }
        }
        for (size_t i = from; i < to; ++i) {
            const Item& it = items[i];
            const Color ink = it.run->link ? LINK_COLOR : block.color;
            if (it.glyph && it.glyph->page >= 0 && it.glyph->width > 0) {
                const Glyph& g = *it.glyph;
                line.quads.push_back({{pen + static_cast<float>(g.left), baseline - static_cast<float>(g.top)},
                                      {pen + static_cast<float>(g.left + g.width),
                                       baseline - static_cast<float>(g.top - g.height)},
                                      g.uvMin, g.uvMax, g.page, ink, it.run->italic || block.italic, baseline});
            }
            if (it.run->link) {
                // At 32 pixels the underline is 2 pixels thick and starts 3 below the baseline;
                // small sizes keep at least 1 for both. Page -1 marks a quad drawn without a
                // texture.
                const float thick = std::max(1.0f, std::round(static_cast<float>(px) / 16.0f));
                const float uy = baseline + std::max(1.0f, std::round(static_cast<float>(px) / 10.0f));
                line.quads.push_back({{pen, uy}, {pen + it.advance, uy + thick}, {}, {}, -1, ink, false, baseline});
            }
            pen += it.advance;
        }
        lines_.push_back(std::move(line));
        y += lineHeight;
    };

    if (items.empty()) {
        y += lineHeight;  // an empty line of a plain page
        return;
    }
    size_t i = 0;
    bool first = true;
    while (i < items.size()) {
        const size_t lineStart = i;
        float pen = 0.0f;
        size_t lastBreak = 0;
        while (i < items.size() && items[i].c != U'\n') {
            // Recorded before the width test, so a break right at the overflowing character
            // counts.
            if (i > lineStart && (IsSpace(items[i - 1].c) || BreaksAnywhere(items[i].c) ||
                                  BreaksAnywhere(items[i - 1].c)))
                lastBreak = i;
            // Take "hello world" with advances of 10 and 100 available: the d would reach 110, so
            // i goes back to 6 and "world" starts the next line. A word without a break is cut
            // where it overflows. The first item of a line is always accepted, which keeps the
            // outer loop moving, and outside preformatted text a space may overhang because emit
            // trims it.
            if (pen + items[i].advance > avail && i > lineStart && !(IsSpace(items[i].c) && !p.pre)) {
                if (lastBreak > lineStart) i = lastBreak;
                break;
            }
            pen += items[i].advance;
            ++i;
        }
        emit(lineStart, i, first);
        first = false;
        if (i < items.size() && items[i].c == U'\n') {
            ++i;
            // A newline at the very end still produces an empty line after it, so "a" plus a
            // newline takes two lines.
            if (i == items.size()) emit(i, i, false);
        }
        if (!p.pre)
            while (i < items.size() && IsSpace(items[i].c)) ++i;
    }
    y += lineHeight * (heading > 0 ? 0.4f : 0.5f);
}

size_t TextWebView::BlockCount() const {
    return (noticeParagraph_.runs.empty() ? 0 : 1) + page_.paragraphs.size();
}

// The notice takes index 0 when present and shifts the page's paragraphs by one. The block points
// into the view's own members, so it must not be kept past a Show.
TextWebView::Block TextWebView::BlockAt(size_t index) const {
    if (!noticeParagraph_.runs.empty()) {
        if (index == 0) return {&noticeParagraph_, NOTICE_COLOR, true};
        --index;
    }
    return {&page_.paragraphs[index], state_ == State::Loading ? NOTICE_COLOR : TEXT_COLOR, false};
}

// Resumes at nextBlock_, so repeated calls finish a long page bit by bit. A new page, width or
// pixel density discards the lines and starts over. A negative budget means no time limit.
int TextWebView::Layout(float pixelsPerUnit, double budgetSeconds) {
    RectTransform* rt = rectTransform();
    const float ppu = pixelsPerUnit > 0.0f && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : 1.0f;
    const Rect r = rt ? rt->rect() : Rect{};
    const float width = std::max(0.0f, (r.width - 2.0f * PADDING) * ppu);
    viewHeightPx_ = std::max(0.0f, (r.height - 2.0f * PADDING) * ppu);
    if (dirty_ || width != laidWidth_ || ppu != laidPpu_) {
        dirty_ = false;
        laidWidth_ = width;
        laidPpu_ = ppu;
        ++layoutCount_;
        lines_.clear();
        nextBlock_ = 0;
        layoutY_ = 0.0f;
    }
    const size_t count = BlockCount();
    if (width > 0.0f && nextBlock_ < count) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Font& font = *Font::Default();
        while (nextBlock_ < count) {
            LayoutBlock(font, BlockAt(nextBlock_++), width, ppu, layoutY_);
            // Tested after a block is done, so a call makes progress even with a budget of 0.
            if (budgetSeconds >= 0.0 && std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds)
                break;
        }
    } else if (!(width > 0.0f)) {
        // Without width nothing can be laid out, so the blocks count as done; a later width change
        // resets the counter.
        nextBlock_ = count;
    }
    pageHeight_ = layoutY_;
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
    return lineCount();
}

void TextWebView::PopulateMesh(UIMesh& mesh, float pixelsPerUnit) {
    drawnLines_ = 0;
    if (!visible_ || !room_) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    if (!transparent_) {
        mesh.UseTexture(nullptr);
        mesh.AddQuad(r.min(), r.max(), Vec2(0.0f), Vec2(1.0f), Color::White());
    }
    Layout(pixelsPerUnit, LAYOUT_BUDGET_SECONDS);
    const float ppu = laidPpu_;
    // Page pixels (y down from the page top) to local units, and the visible band.
    const float left = r.x + PADDING;
    const float top = r.y + r.height - PADDING;
    const float bandTop = scroll_, bandBottom = scroll_ + viewHeightPx_;
    Font& font = *Font::Default();
    // Page y equal to scroll_ lands on the top edge. At 2 pixels per unit and scroll 100, page y
    // 140 comes out 20 units below it.
    auto toLocal = [&](float px, float py) { return Vec2(left + px / ppu, top - (py - scroll_) / ppu); };
    const float clipRight = (r.width - 2.0f * PADDING) * ppu;
    for (const Line& line : lines_) {
        if (line.bottom <= bandTop || line.top >= bandBottom) continue;
        ++drawnLines_;
        for (const Quad& q : line.quads) {
            // Clipped to the band and the text width; uv follows the cut linearly.
            const float y0 = std::max(q.min.y, bandTop), y1 = std::min(q.max.y, bandBottom);
            const float x0 = std::max(q.min.x, 0.0f), x1 = std::min(q.max.x, clipRight);
            if (!(y1 > y0) || !(x1 > x0)) continue;
            const Vec2 span = q.max - q.min;
            auto uvAt = [&](float x, float y) {
                const float u = span.x > 0.0f ? (x - q.min.x) / span.x : 0.0f;
                const float v = span.y > 0.0f ? (y - q.min.y) / span.y : 0.0f;
                // A glyph's uvMax is its top edge; page y runs downwards.
                return Vec2(q.uvMin.x + (q.uvMax.x - q.uvMin.x) * u, q.uvMax.y + (q.uvMin.y - q.uvMax.y) * v);
            };
            // Evaluated at the clipped edges, so a cut glyph keeps its slope: a point 10 pixels
            // above the baseline moves right by 2, and points below it move left.
            auto slant = [&](float y) { return q.italic ? (q.baseline - y) * ITALIC_SLANT : 0.0f; };
            mesh.UseTexture(q.page >= 0 ? font.page(q.page) : nullptr);
            const Color c{q.color.r, q.color.g, q.color.b, q.color.a * color.a};
            // Bottom left, top left, top right, bottom right, as the pixel snapping expects.
            const uint32_t a = mesh.AddVertex(toLocal(x0 + slant(y1), y1), uvAt(x0, y1), c);
            mesh.AddVertex(toLocal(x0 + slant(y0), y0), uvAt(x0, y0), c);
            mesh.AddVertex(toLocal(x1 + slant(y0), y0), uvAt(x1, y0), c);
            mesh.AddVertex(toLocal(x1 + slant(y1), y1), uvAt(x1, y1), c);
            mesh.AddTriangle(a, a + 1, a + 2);
            mesh.AddTriangle(a, a + 2, a + 3);
        }
    }
}

}  // namespace tt
