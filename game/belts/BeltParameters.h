#pragma once
// A level's belt settings (named by the level description), and the way belt points hold bones.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "game/game_flow/ObjectConfig.h"

namespace game {

class BeltPoint;
class Bone;

// How a belt point holds the bone its ray found. One object per parameters asset, shared by
// every point of the level.
class BeltPointBehaviorBase {
public:
    virtual ~BeltPointBehaviorBase() = default;
    virtual void AttachTo(BeltPoint& source, Bone& target, const Vector3& position) = 0;
    virtual void Detach(BeltPoint& source) = 0;
};

// The materials the content makes, by the names the data uses.
class NamedMaterials {
public:
    static void Register(const std::string& name, std::shared_ptr<Material> material);
    static std::shared_ptr<Material> Find(const std::string& name);  // none when unknown
};

// A material named in the data, resolved from the materials the content registers.
struct NamedMaterial {
    std::string name;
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

// Registers the belt parameters and the point behaviours with the config loader.
void RegisterBeltAssetTypes();

}  // namespace game
