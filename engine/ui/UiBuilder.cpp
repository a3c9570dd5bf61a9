#include "engine/ui/UiBuilder.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::ui {

Canvas& CreateCanvas(std::string_view name, int sortingOrder) {
    GameObject& go = Engine::Current().CreateObject(name);
    go.Add<RectTransform>();
    Canvas& c = go.Add<Canvas>();
    c.sortingOrder = sortingOrder;
    c.UpdateLayout();
    return c;
}

GameObject& CreateElement(Transform& parent, std::string_view name, const RectDef& rect) {
    GameObject& go = Engine::Current().CreateObject(name, &parent);
    go.Add<RectTransform>(rect).LayoutSubtree();
    return go;
}

Image& CreateImage(Transform& parent, std::string_view name, const RectDef& rect, Color color,
                   std::shared_ptr<Sprite> sprite) {
    Image& img = CreateElement(parent, name, rect).Add<Image>();
    img.color = color;
    img.sprite = std::move(sprite);
    return img;
}

Text& CreateText(Transform& parent, std::string_view name, const RectDef& rect, std::string text, float size,
                 Color color) {
    Text& t = CreateElement(parent, name, rect).Add<Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    return t;
}

std::shared_ptr<Sprite> RoundedSprite(float cornerRadius, float lowerEdge, Color shadow) {
    UiRectStyle style;
    style.cornerRadius = cornerRadius;
    style.lowerEdge = lowerEdge;
    auto s = Sprite::Shape(style, "Rounded");
    s->shadow.color = shadow;
    return s;
}

Button& CreateButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, std::string label) {
    const float height = std::max(rect.sizeDelta.y, 1.f);
    const float edge = std::round(height * 0.11f);
    Image& img = CreateImage(parent, name, rect, face,
                             RoundedSprite(std::round(height * 0.32f), edge, Color(0.08f, 0.1f, 0.2f, 0.28f)));
    img.sprite->shadow.offset = {0.f, -std::round(height * 0.05f)};
    img.sprite->shadow.softness = std::round(height * 0.09f);
    Button& b = img.gameObject().Add<Button>();
    b.targetGraphic = &img;
    // The label sits on the face, above the edge; touches go through it to the face.
    RectDef labelRect = RectDef::Stretch();
    labelRect.anchoredPosition = {0.f, edge * 0.5f};
    labelRect.sizeDelta = {-height * 0.3f, -edge};
    Text& t = CreateText(img.transform(), "Label", labelRect, std::move(label), std::round(height * 0.42f));
    t.bestFit = true;
    t.wrap = false;
    t.minSize = 16.f;
    t.raycastTarget = false;
    // A thin outline of the label's own white makes the rounded font heavier, and a soft shade
    // of the face's colour below it lifts the label off the face.
    t.outlineWidth = std::max(1.f, std::round(height * 0.012f));
    t.outlineColor = Color::White();
    t.shadowColor = {face.r * 0.45f, face.g * 0.45f, face.b * 0.45f, 0.55f};
    t.shadowOffset = {0.f, -std::max(2.f, std::round(height * 0.025f))};
    return b;
}

}  // namespace engine::ui
