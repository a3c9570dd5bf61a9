/*
 * Stores a material's named colours and floats as lists of pairs and folds its state into a
 * digest. Getters and setters share two linear helpers: Find returns a pointer or null, which the
 * getters turn into the caller's fallback, and Put overwrites a match or appends. Names therefore
 * stay unique, and the lists keep first-set order.
 */
#include "engine/render/Material.h"

#include "engine/core/StateDigest.h"

namespace engine {

namespace {
// The pointer leads into the vector, so it holds only until a Put appends and may reallocate.
template <typename T>
const T* Find(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    for (const auto& [key, value] : list) {
        if (key == name) return &value;
    }
    return nullptr;
}

template <typename T>
void Put(std::vector<std::pair<std::string, T>>& list, std::string_view name, const T& value) {
    for (auto& [key, v] : list) {
        if (key == name) {
            v = value;
            return;
        }
    }
    list.emplace_back(std::string(name), value);
}
}  // namespace

Color Material::GetColor(std::string_view property, Color fallback) const {
    const Color* c = Find(_colors, property);
    return c ? *c : fallback;
}

void Material::SetColor(std::string_view property, const Color& value) { Put(_colors, property, value); }
bool Material::HasColor(std::string_view property) const { return Find(_colors, property) != nullptr; }

float Material::GetFloat(std::string_view property, float fallback) const {
    const float* f = Find(_floats, property);
    return f ? *f : fallback;
}

void Material::SetFloat(std::string_view property, float value) { Put(_floats, property, value); }
bool Material::HasFloat(std::string_view property) const { return Find(_floats, property) != nullptr; }

void Material::Digest(StateDigest& d) const {
    d.Int(static_cast<int>(shader));
    d.Int(static_cast<int>(blend));
    d.Int(renderQueue);
    d.Vec(textureScale);
    d.Vec(textureOffset);
    d.Text(texture ? texture->name : std::string_view{});
    // Entries go in by first-set order: setting A, B, then A again still feeds A before B.
    for (const auto& [name, c] : _colors) {
        d.Text(name);
        d.Rgba(c);
    }
    for (const auto& [name, f] : _floats) {
        d.Text(name);
        d.Float(f);
    }
}

}  // namespace engine
