#pragma once
// Paints a level: every paintable object below the painter takes the material that the
// palette gives its look. Palettes are data assets naming the materials the content registers.
#include <memory>
#include <vector>

#include "engine/scene/RenderComponent.h"
#include "game/belts/BeltParameters.h"
#include "game/common/Common.h"
#include "game/skins/VisualData.h"

namespace game {

class LevelPalette : public VisualData {
public:
    struct LevelThemeSettings {
        AssetRef<VisualData> data;  // the look to paint
        NamedMaterial material;     // what to paint it with
        template <class V>
        void Fields(V& v) {
            v("data", data);
            v("material", material);
        }
    };

    const std::vector<LevelThemeSettings>& Visuals() const { return _visuals; }

    template <class V>
    void Fields(V& v) {
        v("Visuals", _visuals);
    }

private:
    std::vector<LevelThemeSettings> _visuals;
};

// An object with a look of the level (ground, hangar wall, tower) that the painter colours.
class Paintable : public Behaviour {
public:
    VisualData* _visual = nullptr;  // the game scene's builder sets it
    // Every renderer on the object and its children, hidden ones too: collected the first
    // time it is painted, and again by Reset.
    std::vector<Ref<RenderComponent>> _renderers;

    VisualData* Visual() const { return _visual; }
    void SetMaterial(const std::shared_ptr<Material>& material);
    // Collects the renderers anew; for builders that add renderers after it was first painted.
    void Reset();

private:
    bool _collected = false;
};

class LevelPainter : public Behaviour {
public:
    bool _useConfig = true;           // paint when it becomes active
    LevelPalette* Palette = nullptr;  // the game scene's builder, or whoever repaints, sets it
    std::vector<Ref<Paintable>> _paintables;

    void OnEnable() override {
        if (_useConfig) ApplyPalette(Palette);
    }
    void Paint() { ApplyPalette(Palette); }
    // Each paintable takes the material of the last entry that names its look; a paintable
    // whose look has no entry keeps what it has. Without a palette nothing is painted.
    void ApplyPalette(const LevelPalette* palette);
    // Collects the paintables on this object and its active children.
    void Reset();
    // Palettes come from the builder, not from a configuration.
    void TryToSetPaletteFromConfig() {}
};

// Registers the palette asset class with the config loader.
void RegisterLevelVisualAssetTypes();

}  // namespace game
