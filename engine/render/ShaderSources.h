#pragma once
// GLSL ES 3.00 sources of every program the renderer uses (internal to engine/render).
// The same text runs under Mesa here and on a phone's driver, so nothing beyond ES 3.0.

namespace engine::shaders {

// Meshes: per-vertex position/normal/uv/colour, per-instance model and normal matrices,
// colour and extra (emission rgb, faceted flag).
extern const char* const kMeshVertex;
extern const char* const kLitFragment;
extern const char* const kUnlitFragment;  // also lines and particles
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kLineVertex;
extern const char* const kParticleVertex;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// Vertex attribute locations shared by the programs and the renderer's vertex layouts.
enum Attribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kColor = 3,
    kModel0 = 4,  // three rows of the 3x4 model matrix
    kNormal0 = 7,  // three rows of the normal matrix
    kInstanceColor = 10,
    kInstanceExtra = 11,
};

}  // namespace engine::shaders
