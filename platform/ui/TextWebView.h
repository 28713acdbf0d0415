#pragma once
// A page shown as text: the web view of the game. It fetches one address through the HTTP
// client, turns the page into styled text (no script, nothing else fetched, links inert) and
// draws it on an opaque panel placed by screen-pixel margins, scrolled by dragging. A failed
// load shows a one-line notice above the owner's bundled copy of the page.
//     view = go->AddComponent<TextWebView>();
//     view->Init(false, [](const std::string& url) { ... });
//     view->SetMargins(100, 100, 100, 300);
//     view->LoadURL(url);
//     view->SetVisibility(true);
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/PointerHandler.h"

namespace tt {

class Font;

class TextWebView : public Graphic, public PointerHandler {
    TT_COMPONENT(TextWebView)
public:
    enum class State { Empty, Loading, Loaded, Failed, Fallback };

    static constexpr const char* LOADING_TEXT = "Loading\u2026";
    static constexpr const char* FALLBACK_SUFFIX = " Showing the copy that came with the game.";
    /// Canvas units of body text; headings are larger.
    static constexpr float BODY_SIZE = 34.0f;
    /// Canvas units between the panel's edge and the text.
    static constexpr float PADDING = 28.0f;
    /// Larger bodies are converted on a worker thread: parsing 1 MiB takes a few frames.
    static constexpr size_t INLINE_CONVERT_BYTES = 64 * 1024;
    /// Seconds of layout per drawn frame; a long page is laid out over several frames.
    static constexpr double LAYOUT_BUDGET_SECONDS = 0.004;

    /// Opaque (a white panel) unless `transparent`; `pageLoaded` gets the final address of
    /// each page that loaded and is shown, never for a failure or the bundled copy.
    void Init(bool transparent, std::function<void(const std::string&)> pageLoaded);
    /// Screen pixels kept free on each side of the window; applied again whenever the window
    /// changes size. No room left: nothing is drawn and no touch is taken.
    void SetMargins(int left, int top, int right, int bottom);
    /// Starts loading `url`, cancelling a load still running. An empty address shows the
    /// fallback page without a request.
    void LoadURL(const std::string& url);
    /// Shown or hidden; a hidden view keeps loading and lets touches through.
    void SetVisibility(bool visible);
    /// The page shown after a failure and for an empty address (HTML bytes).
    void SetFallbackPage(std::string html);

    bool visible() const { return visible_; }
    State state() const { return state_; }
    /// The address of the running or last load.
    const std::string& url() const { return url_; }
    /// The grey line above the fallback page after a failure; empty otherwise.
    const std::string& notice() const { return notice_; }
    /// The text being shown (the page, or the fallback page).
    const StyledText& page() const { return page_; }
    bool loading() const { return request_.valid() && !request_.done(); }
    /// The window-pixel rectangle the margins leave; zero size when there is no room.
    Rect screenArea() const;

    /// Lays the text out for the current width if it changed (starting again), for at most
    /// `budgetSeconds` before the rest waits for the next call; returns the lines so far.
    int Layout(float pixelsPerUnit, double budgetSeconds = -1.0);
    /// Whether the whole text is laid out.
    bool laidOut() const { return !dirty_ && nextBlock_ >= BlockCount(); }
    /// Whether a large page is still being converted off the frame.
    bool converting() const { return static_cast<bool>(conversion_); }
    /// Lines laid out, and lines drawn by the last PopulateMesh.
    int lineCount() const { return static_cast<int>(lines_.size()); }
    int drawnLineCount() const { return drawnLines_; }
    /// How many times the text was laid out (once per load or width change).
    int layoutCount() const { return layoutCount_; }
    /// Pixels scrolled from the top, and the most that can be.
    float scroll() const { return scroll_; }
    float maxScroll() const;
    /// Scrolls by `pixels` (positive: further down the page), within bounds.
    void ScrollBy(float pixels);

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void PopulateMesh(UIMesh& mesh, float pixelsPerUnit) override;
    bool snapsToPixels() const override { return true; }

    bool HandlesPointer(PointerEventKind kind) const override;
    void OnDrag(const PointerEventData& e) override;

private:
    struct Quad {
        Vec2 min, max;  // page pixels, y down from the page's top
        Vec2 uvMin, uvMax;
        int page = -1;  // atlas page; -1 a flat quad (underline)
        Color color;
        bool italic = false;
        float baseline = 0.0f;
    };
    struct Line {
        float top = 0.0f, bottom = 0.0f;
        std::vector<Quad> quads;
    };
    struct Block {
        const StyledParagraph* paragraph;
        Color color;
        bool italic;
    };

    void Show(State state, StyledText page, std::string notice);
    void Finish(const HttpResult& result);
    void Fail(const std::string& kind, const std::string& error, std::string notice);
    void ApplyMargins();
    struct Conversion;

    void LayoutBlock(Font& font, const Block& block, float width, float ppu, float& y);
    void Converted(StyledText page, const std::string& finalUrl);
    size_t BlockCount() const;
    Block BlockAt(size_t index) const;

    std::function<void(const std::string&)> pageLoaded_;
    bool transparent_ = false;
    int margins_[4] = {0, 0, 0, 0};  // left, top, right, bottom
    bool marginsSet_ = false;
    Vec2 appliedScreen_{-1.0f};
    bool room_ = true;
    bool visible_ = true;

    std::string url_;
    HttpRequest request_;
    State state_ = State::Empty;
    std::string fallbackHtml_;
    StyledText page_;
    std::string notice_;
    StyledParagraph noticeParagraph_;

    std::vector<Line> lines_;
    float pageHeight_ = 0.0f;
    float laidWidth_ = -1.0f, laidPpu_ = -1.0f;
    bool dirty_ = true;
    int layoutCount_ = 0;
    size_t nextBlock_ = 0;
    float layoutY_ = 0.0f;
    std::shared_ptr<Conversion> conversion_;
    std::string conversionFinalUrl_;
    int drawnLines_ = 0;
    float scroll_ = 0.0f;
    float viewHeightPx_ = 0.0f;
};

}  // namespace tt
