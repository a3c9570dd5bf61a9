#include "game/skins/LevelPainter.h"

#include "engine/assets/AssetTypes.h"

namespace game {

void Paintable::SetMaterial(const std::shared_ptr<Material>& material) {
    if (!_collected) Reset();
    for (const Ref<RenderComponent>& r : _renderers)
        if (r) r->SetSharedMaterial(material);
}

void Paintable::Reset() {
    _renderers.clear();
    for (RenderComponent* r : gameObject().GetAllInChildren<RenderComponent>(true)) _renderers.emplace_back(r);
    _collected = true;
}

void LevelPainter::ApplyPalette(const LevelPalette* palette) {
    if (!palette) {
        Log::Warning("level painter on \"" + gameObject().name + "\" has no palette; nothing is painted");
        return;
    }
    Reset();
    for (const LevelPalette::LevelThemeSettings& entry : palette->Visuals()) {
        if (!entry.data) continue;  // an entry without a look names nothing to paint
        std::shared_ptr<Material> material = entry.material.Get();
        if (!material) continue;    // an unknown name is logged where it is looked up
        for (const Ref<Paintable>& p : _paintables)
            if (p && p->Visual() == entry.data.Get()) p->SetMaterial(material);
    }
}

namespace {
// By the objects' own flags: while the painter's object is being switched on, its children are
// told after it is, so their place in the active hierarchy is not yet up to date.
void CollectActive(const GameObject& go, std::vector<Ref<Paintable>>& out) {
    for (Paintable* p : go.GetAll<Paintable>()) out.emplace_back(p);
    for (Transform* child : go.transform().children())
        if (child->gameObject().activeSelf()) CollectActive(child->gameObject(), out);
}
}  // namespace

void LevelPainter::Reset() {
    _paintables.clear();
    CollectActive(gameObject(), _paintables);
}

void RegisterLevelVisualAssetTypes() { AssetTypes::Register<LevelPalette>("LevelPalette"); }

}  // namespace game
