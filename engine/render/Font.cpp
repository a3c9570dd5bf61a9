/*
 * Turns UTF-8 text into positioned quads that sample a distance-field atlas filled on demand.
 * Glyph metrics are kept in base pixels, at kBaseSize, and scaled by size / kBaseSize when used.
 * Layout breaks the text into lines, places each glyph and, when drawing, has its image put in the
 * atlas first. The const methods still write the glyph, kerning and atlas caches and the shared
 * _lines buffer, so calls on one Font must not overlap between threads.
 */
#include "engine/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 512;
constexpr int kAtlasMaxHeight = 4096;
constexpr unsigned char kOnEdge = 128;
// The field drops from 128 at the outline to 0 exactly kPadding pixels outside it, so the padding
// holds the whole outer range.
constexpr float kDistanceScale = 128.f / Font::kPadding;  // atlas steps per base pixel
}  // namespace

// Decodes one codepoint at s[i] and moves i past it. i must be below s.size(). At least one byte
// is consumed even for malformed input, so a caller's loop always ends.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = (c >= 0xf0 && c < 0xf8) ? 3 : (c >= 0xe0) ? 2 : (c >= 0xc0) ? 1 : -1;
    if (extra < 0) return 0xfffd;
    // Keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0f, leaving
    // 2; the next two bytes add six bits each, giving 0x82 and then 0x20AC.
    uint32_t cp = c & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // i stays on the offending byte, which is then decoded as the start of the next character.
        if (i >= s.size() || (byte(i) & 0xc0) != 0x80) return 0xfffd;
        cp = (cp << 6) | (byte(i++) & 0x3f);
    }
    return cp;
}

// Destroying _info needs the complete stbtt_fontinfo type, which this file includes.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "Could not open the font " + path;
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    // stb_truetype keeps a pointer to these bytes instead of copying them, so _data must stay
    // unchanged for as long as _info is used.
    font->_data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    font->_info = std::make_unique<stbtt_fontinfo>();
    const unsigned char* bytes = font->_data.data();
    // An empty file is given -1 here, so stb never reads from an empty buffer.
    int offset = font->_data.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(font->_info.get(), bytes, offset)) {
        if (error) *error = "Not a TrueType font: " + path;
        return nullptr;
    }
    font->_scale = stbtt_ScaleForPixelHeight(font->_info.get(), kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    // stb reports the descent as negative, so ascent minus descent is the full height. The scale
    // was chosen to make that height kBaseSize; with no line gap, LineHeight(size) is therefore
    // simply size.
    stbtt_GetFontVMetrics(font->_info.get(), &ascent, &descent, &gap);
    font->_ascent = ascent * font->_scale;
    font->_descent = descent * font->_scale;
    font->_lineGap = gap * font->_scale;
    font->_atlas = std::make_shared<Texture>(kAtlasWidth, kAtlasStartHeight, TextureFormat::R8);
    font->_atlas->name = path + " atlas";
    return font;
}

float Font::LineHeight(float size) const { return (_ascent - _descent + _lineGap) * size / kBaseSize; }
float Font::Ascent(float size) const { return _ascent * size / kBaseSize; }
float Font::Descent(float size) const { return _descent * size / kBaseSize; }

// Converts an outline width in pixels at `size` to base pixels, then to atlas steps, then to the
// 0-1 range of a sampled texel. At size kBaseSize a width of kPadding gives 128 / 255, about 0.5.
// A negative width counts as none.
float Font::OutlineOffset(float width, float size) {
    return std::max(width, 0.f) * (kBaseSize / std::max(size, 1e-3f)) * kDistanceScale / 255.f;
}

// Returns a reference into the cache. Callers keep a pointer to the previous glyph while looking
// up the next, so _glyphs must be a container whose elements stay put on insertion.
const Font::Glyph& Font::GetGlyph(uint32_t codepoint) const {
    auto found = _glyphs.find(codepoint);
    if (found != _glyphs.end()) return found->second;

    Glyph g;
    g.index = stbtt_FindGlyphIndex(_info.get(), static_cast<int>(codepoint));
    // Excluding '?' itself ends the recursion when the font lacks that too; glyph 0 is then used.
    if (g.index == 0 && codepoint != '?' && codepoint >= 32) {
        // Not in the font: show what a reader recognises as a missing letter.
        const Glyph& q = GetGlyph('?');
        return _glyphs.emplace(codepoint, q).first->second;
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(_info.get(), g.index, &advance, &bearing);
    g.advance = advance * _scale;
    // The same box stbtt_GetGlyphSDF will fill, padding included.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(_info.get(), g.index, _scale, _scale, &x0, &y0, &x1, &y1);
    // A glyph with an empty box, such as a space, stays invisible and contributes only its
    // advance.
    if (x1 > x0 && y1 > y0) {
        g.visible = true;
        g.x0 = static_cast<float>(x0 - kPadding);
        g.x1 = static_cast<float>(x1 + kPadding);
        g.y1 = static_cast<float>(-(y0 - kPadding));  // stb's y grows downwards
        g.y0 = static_cast<float>(-(y1 + kPadding));
    }
    return _glyphs.emplace(codepoint, g).first->second;
}

void Font::PutInAtlas(const Glyph& cached) const {
    if (cached.inAtlas || !cached.visible) return;
    // The cached entry itself is updated, so a caller holding the reference sees the new texture
    // coordinates at once.
    Glyph& g = const_cast<Glyph&>(cached);
    g.inAtlas = true;  // also when the atlas is full: then it draws blank rather than retrying every frame
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(_info.get(), _scale, g.index, kPadding, kOnEdge, kDistanceScale, &w, &h,
                                           &xoff, &yoff);
    if (!sdf) return;
    // Shelf packing, one pixel apart; the atlas grows upwards in memory (downwards in the
    // image) when a shelf is full.
    if (_shelfX + w + 1 > kAtlasWidth) {
        _shelfX = 0;
        _shelfY += _shelfHeight + 1;
        _shelfHeight = 0;
    }
    // Doubles the height, 512, 1024, 2048, 4096, until the glyph fits or the limit is reached.
    while (_shelfY + h + 1 > _atlas->Height() && _atlas->Height() < kAtlasMaxHeight) {
        const std::vector<uint8_t> old = _atlas->Pixels();
        const int oldHeight = _atlas->Height();
        _atlas->Resize(kAtlasWidth, oldHeight * 2);
        // Rows are stored bottom first and we pack from the top: keep the old rows at the top.
        std::vector<uint8_t>& px = _atlas->EditPixels();
        std::memcpy(px.data() + static_cast<size_t>(oldHeight) * kAtlasWidth, old.data(), old.size());
        for (auto& [cp, other] : _glyphs) {
            // Keeps the distance from the top in pixels: v = 0.75 in 512 rows is 128 rows down,
            // which in 1024 rows is 0.875.
            other.v0 = 1.f - (1.f - other.v0) * 0.5f;
            other.v1 = 1.f - (1.f - other.v1) * 0.5f;
        }
    }
    // False only when the atlas is at its limit; the glyph then keeps the coordinates it had.
    if (_shelfY + h + 1 <= _atlas->Height()) {
        const int H = _atlas->Height();
        std::vector<uint8_t>& px = _atlas->EditPixels();
        for (int row = 0; row < h; ++row) {
            // Glyph row 0 is its top; atlas row 0 is the bottom.
            int y = H - 1 - (_shelfY + row);
            std::memcpy(px.data() + static_cast<size_t>(y) * kAtlasWidth + _shelfX, sdf + row * w, w);
        }
        g.u0 = static_cast<float>(_shelfX) / kAtlasWidth;
        g.u1 = static_cast<float>(_shelfX + w) / kAtlasWidth;
        // For the first shelf of a 512-row atlas and a glyph 40 rows high, v1 is 1 and v0 is 472 /
        // 512.
        g.v1 = static_cast<float>(H - _shelfY) / H;
        g.v0 = static_cast<float>(H - _shelfY - h) / H;
        _shelfX += w + 1;
        _shelfHeight = std::max(_shelfHeight, h);
    }
    stbtt_FreeSDF(sdf, nullptr);
    // Copies of this glyph (letters the font lacks drawn as '?') share its place.
    for (auto& [cp, other] : _glyphs) {
        // The whole entry is copied, inAtlas included, so the copies aren't rendered again.
        if (other.index == g.index && &other != &g) other = g;
    }
}

float Font::Kern(const Glyph& a, const Glyph& b) const {
    // The pair is ordered, left glyph in the high half: 3 then 5 gives 0x0000000300000005. The
    // result is in base pixels, so callers multiply it by their scale.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(a.index)) << 32) | static_cast<uint32_t>(b.index);
    auto found = _kerning.find(key);
    if (found != _kerning.end()) return found->second;
    const float k = stbtt_GetGlyphKernAdvance(_info.get(), a.index, b.index) * _scale;
    _kerning.emplace(key, k);
    return k;
}

// Fills `lines` with byte ranges, end exclusive, and their widths. There is always at least one
// line, even for empty text, and a trailing newline adds an empty one; Measure and Layout rely on
// this when they subtract one from the count. A wrapWidth of 0 or less turns wrapping off.
void Font::BreakLines(std::string_view text, float scale, float wrapWidth, std::vector<Line>& lines) const {
    lines.clear();
    size_t lineStart = 0;
    while (true) {
        const size_t newline = text.find('\n', lineStart);
        const size_t paragraphEnd = newline == std::string_view::npos ? text.size() : newline;
        // Greedy wrapping at spaces in one pass: remember the last space that fitted; a word
        // wider than the whole line is split where it overflows.
        size_t begin = lineStart;
        float x = 0.f;
        const Glyph* previous = nullptr;
        size_t lastSpace = std::string_view::npos;
        float widthAtSpace = 0.f;
        for (size_t i = begin; i < paragraphEnd;) {
            const size_t at = i;
            const uint32_t cp = NextCodepoint(text, i);
            const Glyph& g = GetGlyph(cp);
            const float next = x + (previous ? Kern(*previous, g) : 0.f) * scale + g.advance * scale;
            // Spaces never start a new line, so they may hang over the edge. Requiring at > begin
            // gives each line at least one character, without which a very narrow width would loop
            // forever.
            if (wrapWidth > 0.f && next > wrapWidth && cp != ' ' && at > begin) {
                size_t end = at;
                float width = x;
                if (lastSpace != std::string_view::npos) {
                    // With every character 20 wide and a limit of 100, "aaa bbb" overflows at the
                    // second b: the line ends at the space with width 60, and the scan restarts at
                    // the first b.
                    end = lastSpace;
                    width = widthAtSpace;
                }
                lines.push_back({begin, end, width});
                begin = end;
                while (begin < paragraphEnd && text[begin] == ' ') ++begin;
                i = begin;
                x = 0.f;
                previous = nullptr;
                lastSpace = std::string_view::npos;
                continue;
            }
            if (cp == ' ' && at > begin) {
                lastSpace = at;
                widthAtSpace = x;
            }
            x = next;
            previous = &g;
        }
        lines.push_back({begin, paragraphEnd, x});
        if (newline == std::string_view::npos) break;
        lineStart = newline + 1;
    }
}

Vector2 Font::Measure(std::string_view utf8, float size, float wrapWidth) const {
    const float scale = size / kBaseSize;
    BreakLines(utf8, scale, wrapWidth, _lines);
    float width = 0.f;
    for (const Line& l : _lines) width = std::max(width, l.width);
    const float lineHeight = LineHeight(size);
    // The last line adds only ascent to descent, as no line gap follows it.
    return {width, lineHeight * static_cast<float>(_lines.size() - 1) + (Ascent(size) - Descent(size))};
}

float Font::Layout(std::string_view utf8, const Rect& rect, const TextLayoutOptions& o,
                   std::vector<PlacedGlyph>& out, bool forDrawing) const {
    float size = std::max(o.size, 0.1f);
    const float wrapWidth = o.wrap ? rect.width : 0.f;
    auto fits = [&](float s) {
        // Measure must run first: it fills _lines, whose count is used next. Its own height leaves
        // out lineSpacing, so the height is worked out again here.
        Vector2 m = Measure(utf8, s, wrapWidth);
        float lines = static_cast<float>(_lines.size());
        float height = LineHeight(s) * o.lineSpacing * (lines - 1.f) + (Ascent(s) - Descent(s));
        return m.x <= rect.width + 0.01f && height <= rect.height + 0.01f;
    };
    if (o.bestFit && !fits(size)) {
        // Shrink in small steps: text sizes are few and the search runs only when it overflows.
        float lo = std::min(o.minSize, size);
        while (size > lo && !fits(size)) size = std::max(lo, size * 0.94f);
    }
    const float scale = size / kBaseSize;
    // The lines are broken again because the search may stop at the minimum size without testing
    // it, leaving _lines from the size before.
    BreakLines(utf8, scale, wrapWidth, _lines);
    const float lineHeight = LineHeight(size) * o.lineSpacing;
    const float blockHeight = lineHeight * static_cast<float>(_lines.size() - 1) + (Ascent(size) - Descent(size));
    float top = rect.y + rect.height;
    // y grows upwards: in a rect from 0 to 100, a block 40 high gets its top at 70.
    if (o.verticalAlign == TextVerticalAlign::Middle) top = rect.y + rect.height * 0.5f + blockHeight * 0.5f;
    if (o.verticalAlign == TextVerticalAlign::Bottom) top = rect.y + blockHeight;
    float baseline = top - Ascent(size);
    for (const Line& line : _lines) {
        float x = rect.x;
        if (o.align == TextAlign::Center) x = rect.x + (rect.width - line.width) * 0.5f;
        if (o.align == TextAlign::Right) x = rect.x + rect.width - line.width;
        const Glyph* previous = nullptr;
        for (size_t i = line.begin; i < line.end;) {
            const Glyph& g = GetGlyph(NextCodepoint(utf8, i));
            // Adds up kerning and advances just as BreakLines did, so the pen ends at line.width
            // and centred or right-aligned lines come out even.
            if (previous) x += Kern(*previous, g) * scale;
            if (g.visible) {
                // Has to come before the push, which copies the texture coordinates this call
                // fills in.
                if (forDrawing) PutInAtlas(g);
                out.push_back({x + g.x0 * scale, baseline + g.y0 * scale, x + g.x1 * scale, baseline + g.y1 * scale,
                               g.u0, g.v0, g.u1, g.v1});
            }
            x += g.advance * scale;
            previous = &g;
        }
        baseline -= lineHeight;
    }
    // The size actually used, which bestFit or the 0.1 floor can make different from o.size.
    return size;
}

}  // namespace engine
