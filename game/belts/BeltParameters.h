#pragma once
// A level's belt settings (named by the level description), and the way belt points hold bones.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "game/common/ObjectConfig.h"

namespace game {

class BeltPoint;
class Bone;

// How a belt point holds the bone its ray found. One object per parameters asset, shared by
// every point of the level, so whatever a hold creates is kept by the point, not here.
class BeltPointBehaviorBase {
public:
    virtual ~BeltPointBehaviorBase() = default;
    // `position`: the world point where the point's ray met the bone.
    virtual void AttachTo(BeltPoint& source, Bone& target, const Vector3& position) = 0;
    // Lets go of what this point holds (and only that).
    virtual void Detach(BeltPoint& source) = 0;
    // How far from its point a held spot ends up once drawn in (a spring's slack; none: 0).
    virtual float HoldDistance() const { return 0.f; }
};

// The materials the content makes, by the names the data uses. Kept per engine, so a fresh
// engine (a test, a restart of the program) starts with none.
class NamedMaterials {
public:
    // A second registration under a name replaces the first; a null material removes the name.
    static void Register(const std::string& name, std::shared_ptr<Material> material);
    static std::shared_ptr<Material> Find(const std::string& name);  // none when unknown
};

// A material named in the data, resolved from the materials the content registers.
struct NamedMaterial {
    std::string name;
    // None for an empty name; an unknown name is logged (once per name) and gives none.
    std::shared_ptr<Material> Get() const;
    template <class V>
    void Fields(V& v) {
        v("name", name);
    }
};

class BeltParameters : public ObjectConfig {
public:
    static constexpr const char* ShortName = "BeltParameters";
    static constexpr const char* FullName = "Main.Belts.BeltParameters";
    bool isRandomBelt = true;
    bool isRandomBeltMaterial = true;
    std::vector<NamedMaterial> beltMaterials;
    NamedMaterial dottenMaterial;
    float fillingRate = 0.01f;  // kept for the data
    std::shared_ptr<BeltPointBehaviorBase> behavior;
    template <class V>
    void Fields(V& v) {
        v("isRandomBelt", isRandomBelt);
        v("isRandomBeltMaterial", isRandomBeltMaterial);
        v("beltMaterials", beltMaterials);
        v("dottenMaterial", dottenMaterial);
        v("fillingRate", fillingRate);
        v("behavior", behavior);
    }
};

// The belt parameters of the level being played (its description's `beltParameters`), or none
// when there is no level or it names none. Everything of the belts reads them through here.
BeltParameters* CurrentBeltParameters();

// Registers the belt parameters and the point behaviours with the config loader.
void RegisterBeltAssetTypes();

}  // namespace game
