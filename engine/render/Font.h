#pragma once
// Font: a TrueType font rendered through stb_truetype into a signed-distance glyph atlas, so
// one atlas draws every size crisply and outlines and shadows cost nothing extra. A glyph's
// distance field (about a millisecond each) is made the first time it is drawn, not when text
// is only measured, so headless runs and start-up never pay for it. Works without a GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

struct stbtt_fontinfo;

namespace engine {

// A rectangle in an element's own space: (x, y) is its bottom-left corner, y up.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextLayoutOptions {
    float size = 48.f;  // pixel height of a line's ascent to descent, in the element's units
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    bool wrap = true;            // break lines at spaces to fit the rect's width
    float lineSpacing = 1.f;     // times the font's line height
    bool bestFit = false;        // shrink (not below minSize) until the text fits the rect
    float minSize = 10.f;
};

struct PlacedGlyph {
    float x0, y0, x1, y1;  // quad in the element's space
    float u0, v0, u1, v1;  // atlas coordinates
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);

    // Glyphs are rendered at this pixel size; the distance field covers kPadding pixels on
    // each side of an outline at that size.
    static constexpr float kBaseSize = 48.f;
    static constexpr int kPadding = 8;

    float LineHeight(float size) const;
    float Ascent(float size) const;
    float Descent(float size) const;  // negative: below the baseline

    // Width of the widest line and the height of all lines (no wrapping when wrapWidth <= 0).
    Vector2 Measure(std::string_view utf8, float size, float wrapWidth = 0.f) const;

    // Places the glyphs of `utf8` in `rect`; returns the size used (smaller than asked when
    // best fit had to shrink). With `forDrawing` the glyphs are put into the atlas and their
    // atlas coordinates filled in; without, those are zero.
    float Layout(std::string_view utf8, const Rect& rect, const TextLayoutOptions& options,
                 std::vector<PlacedGlyph>& out, bool forDrawing = false) const;

    // How far the glyph edge moves outwards, in atlas distance units, for an outline of
    // `width` element units at text size `size` (the threshold is 0.5 minus this).
    static float OutlineOffset(float width, float size);

    // The single-channel distance atlas (grows and re-uploads as glyphs are added).
    const Texture& Atlas() const { return *_atlas; }

private:
    struct Glyph {
        float advance = 0.f;                       // at the base size
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;      // quad from the pen, base size, y up
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int index = 0;                             // the font's glyph index
        bool visible = false;                      // has a shape (space does not)
        bool inAtlas = false;                      // its distance field is in the atlas
    };
    struct Line {
        size_t begin, end;  // byte range of the text
        float width;
    };

    Font() = default;
    const Glyph& GetGlyph(uint32_t codepoint) const;
    void PutInAtlas(const Glyph& glyph) const;
    float Kern(const Glyph& a, const Glyph& b) const;
    void BreakLines(std::string_view text, float scale, float wrapWidth, std::vector<Line>& lines) const;

    std::vector<uint8_t> _data;
    std::unique_ptr<stbtt_fontinfo> _info;
    float _scale = 1.f;  // font units to base pixels
    float _ascent = 0.f, _descent = 0.f, _lineGap = 0.f;  // base pixels
    // Glyph cache and atlas packing state; mutable because drawing text adds glyphs.
    mutable std::unordered_map<uint32_t, Glyph> _glyphs;
    mutable std::shared_ptr<Texture> _atlas;
    mutable int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    mutable std::vector<Line> _lines;
    // stb's kerning lookup walks the font's tables each time; text is laid out every frame.
    mutable std::unordered_map<uint64_t, float> _kerning;
};

// Decodes one UTF-8 code point at `i` and advances `i`; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace engine
