#pragma once
// The looks of the cargo and the belts: round cartoon passengers dressed over the bones of the
// humanoid ragdoll, crates of wood, cardboard or paint, the belt materials and the buckles at
// the belts' ends. Looks only: nothing here adds a collider or a body (BuildCrateOfSize is the
// one builder that does, and says so).
//
// Every dressed piece is one mesh per bone with its colours in the vertex colours, drawn with
// one shared white material, so a passenger costs 13 draws and passengers of one look share
// their meshes. The meshes are made once per look and engine and kept for the run.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace content {

enum class Headwear {
    Cap,        // a peaked cap
    Buns,       // hair with two buns on top
    Beanie,     // a knitted hat with a pompom
    Quiff,      // short hair with a curl in front
    PartyHat,   // a striped cone
    Helmet,     // a space helmet round the back of the head, with ear pieces and an antenna
    ChefHat,    // a tall puffed toque on a band
    Bandana,    // a knotted scarf over the hair and a patch over one eye
    WizardHat,  // a tall bent cone with a brim, and a white beard
    Crown,      // a gold ring of points with gems
};

// The cut of the clothes; each adds its details over the plain shirt and trousers.
enum class Garment {
    Casual,      // a shirt with a collar and trousers
    Spacesuit,   // a chest panel, a belt and gloves in the accent colour
    ChefJacket,  // two rows of buttons and a neckerchief in the accent colour
    Striped,     // rings of the accent colour round the shirt and a sash at the waist
    Robe,        // a long flared robe with dots of the accent colour
    Royal,       // a cape down the back, trimmed in the accent colour, and a gold belt
};

struct PassengerLook {
    std::string name;
    engine::Color shirt;   // chest and arms
    engine::Color pants;   // hips and legs
    engine::Color skin;    // head and hands
    engine::Color shoes;
    engine::Color hat;     // the headwear's main colour (hair or hat)
    engine::Color accent;  // its trim: a brim, a pompom, stripes
    engine::Color hair;    // what shows under a hat at the back and sides
    Headwear headwear = Headwear::Cap;
    Garment garment = Garment::Casual;

    bool operator==(const PassengerLook&) const = default;
};

// The passengers the game dresses its cargo in (six, each distinct at a glance).
const std::vector<PassengerLook>& PassengerLooks();

// Dresses a ragdoll made by BuildHumanoidRagdoll: a child "Look" with a mesh on each of its 13
// bones, placed over the bone's collider so it moves with the physics. The face is on +z, the
// template's forward. A bone that is missing is left bare (and logged).
void DressPassenger(engine::GameObject& ragdollRoot, const PassengerLook& look);

// What one dressing of a figure carries: the whole figure as DressPassenger makes it, the body
// alone (the face, the hands and a plain base suit under everything), or the clothes and
// headwear alone, a little fuller than the body so that they cover it where they are worn.
enum class DressLayer { Whole, Body, Outfit };
// One layer of `look` on each bone, as children called `name`; returned in bone order, with
// none for a bone that is missing (logged).
std::vector<engine::GameObject*> DressPassengerLayer(engine::GameObject& ragdollRoot, const PassengerLook& look,
                                                     DressLayer layer, const std::string& name);

// Dresses a crate whose box collider has edge `size`, centred on the root: a child "Look".
// Variants: 0 wooden slats in a frame, 1 taped cardboard, 2 and up painted boxes with straps
// (the colour cycles with the variant).
void DressCrate(engine::GameObject& crateRoot, float size, int variant);
// The crate body of BuildCrate with its box made `size` on each edge, dressed.
void BuildCrateOfSize(engine::GameObject& crateRoot, float size, int variant);

// The belt materials by the names the level data uses.
inline constexpr const char* kBeltDottedMaterial = "BeltDotted";
inline constexpr const char* kBeltMaterialNames[] = {"BeltRed", "BeltBlue", "BeltYellow", "BeltGreen"};
// Widths of the lines these materials are drawn for: the dotted texture repeats every one and a
// half line widths, so a preview line this wide shows round dots with a gap of about one dot.
inline constexpr float kBeltDottedWidth = 0.08f;
inline constexpr float kBeltStrapWidth = 0.12f;

// The materials themselves (fresh objects at each call; RegisterBeltMaterials registers one set).
// Unknown names give none.
std::shared_ptr<engine::Material> MakeBeltMaterial(const std::string& name);
// Registers "BeltDotted" and the four strap colours with game::NamedMaterials.
void RegisterBeltMaterials();

// The colour of a strap material, for buckles that match their belt.
engine::Color BeltColor(const std::string& name);

// Dresses a belt end: a child "Rotator" (returned) that carries the buckle — a rounded metal
// plate whose faces look along the rotator's x, with a stub of strap in `strap` colour leaving
// along its +z. Turn the rotator about y to face the other end. Looks only. On an object that
// already carries its BeltConnector, the stub then takes the colour of each belt material the
// connector is told of (its onBeltMaterial), so that it matches the belt that ends there.
engine::Transform& DressBeltConnector(engine::GameObject& connector,
                                      const engine::Color& strap = engine::Color::Hex(0xe8443a));

}  // namespace content
