// The cargo's data files: ragdoll, drag and shake parameters, and the names of their enums.
#include "engine/assets/AssetTypes.h"
#include "game/cargo/Drag.h"
#include "game/cargo/Ragdoll.h"
#include "game/cargo/Shipment.h"

namespace engine {

namespace {
// PhysicsMaterial is the engine's plain struct; its fields are listed here for the reader.
struct MaterialFields {
    // A reference, so what the reader writes through Fields lands in the struct given at
    // construction; that struct has to outlive this wrapper.
    PhysicsMaterial& m;
    template <class V>
    void Fields(V& v) {
        v("friction", m.friction);
        v("bounciness", m.bounciness);
        v("frictionCombine", m.frictionCombine);
        v("bounceCombine", m.bounceCombine);
    }
};
}  // namespace

// Reads into a copy that starts with the values `out` already holds: a field the reader does not
// write keeps its earlier value, and `out` changes in one assignment after the whole object has
// been read.
void ReadAssetValue(AssetReader& reader, const Json& j, PhysicsMaterial& out, const std::string& path) {
    PhysicsMaterial value = out;
    MaterialFields fields{value};
    reader.ReadObject(j, fields, path, "PhysicsMaterial", false);
    out = value;
}

}  // namespace engine

namespace game {

// Registers the enum names ahead of the asset types, so that no type is available while names its
// fields may need are still unknown.
void RegisterCargoAssetTypes() {
    // The strings are the spellings matched to the values, independent of the C++ identifiers: an
    // enumerator can be renamed in code while its string stays, but a changed string no longer
    // matches existing data. A new bone needs its own entry here.
    EnumNames<BoneType>::Register({{"Pelvis", BoneType::Pelvis},
                                   {"LeftHips", BoneType::LeftHips},
                                   {"LeftKnee", BoneType::LeftKnee},
                                   {"LeftFoot", BoneType::LeftFoot},
                                   {"RightHips", BoneType::RightHips},
                                   {"RightKnee", BoneType::RightKnee},
                                   {"RightFoot", BoneType::RightFoot},
                                   {"LeftArm", BoneType::LeftArm},
                                   {"LeftElbow", BoneType::LeftElbow},
                                   {"RightArm", BoneType::RightArm},
                                   {"RightElbow", BoneType::RightElbow},
                                   {"MiddleSpine", BoneType::MiddleSpine},
                                   {"Head", BoneType::Head}});
    EnumNames<MoveTypePelv>::Register({{"Kinematic", MoveTypePelv::Kinematic}, {"Rotate", MoveTypePelv::Rotate}});
    EnumNames<ForceMode>::Register({{"Force", ForceMode::Force},
                                    {"Acceleration", ForceMode::Acceleration},
                                    {"Impulse", ForceMode::Impulse},
                                    {"VelocityChange", ForceMode::VelocityChange}});
    // The names for the two combine fields that MaterialFields lists above.
    EnumNames<CombineMode>::Register({{"Average", CombineMode::Average},
                                      {"Minimum", CombineMode::Minimum},
                                      {"Multiply", CombineMode::Multiply},
                                      {"Maximum", CombineMode::Maximum}});
    // Each string is the name its C++ type is registered under, so the two can differ, but data
    // that uses the name depends on the string.
    AssetTypes::Register<RagdollParameters>("RagdollParameters");
    AssetTypes::Register<DragParameters>("DragParameters");
    AssetTypes::Register<ShakeParameters>("ShakeParameters");
}

}  // namespace game
