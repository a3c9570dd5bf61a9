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
    // White letters on a bright face read only with a rim: an outline in a deep shade of the
    // face's own colour keeps the label readable on any face (well over 4.5:1 against white),
    // and a soft shade below it lifts the label off the face.
    t.outlineWidth = std::max(3.f, std::round(height * 0.03f));
    t.outlineColor = {face.r * 0.4f, face.g * 0.4f, face.b * 0.4f, 1.f};
    t.shadowColor = {face.r * 0.3f, face.g * 0.3f, face.b * 0.3f, 0.55f};
    t.shadowOffset = {0.f, -std::max(2.f, std::round(height * 0.03f))};
    return b;
}

}  // namespace engine::ui
