#pragma once
// Soft-body effects a scene object can carry: a jelly that wobbles when hit, permanent dents,
// and a rubbery lag behind an animated pose. Each changes only its own object's mesh or pose.
#include <vector>

#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Collision.h"
#include "engine/scene/MeshRenderer.h"
#include "game/common/Common.h"

namespace game {

class JellyVertex {
public:
    int verticeIndex;
    Vector3 initialVertexPosition;
    Vector3 currentVertexPosition;
    Vector3 currentVelocity{0.f};

    JellyVertex(int index, const Vector3& rest, const Vector3& current)
        : verticeIndex(index), initialVertexPosition(rest), currentVertexPosition(current) {}
    void UpdateVelocity(float bounceSpeed, float dt) {
        currentVelocity -= (currentVertexPosition - initialVertexPosition) * bounceSpeed * dt;
    }
    void ApplyPressureToVertex(const Transform& t, const Vector3& position, float pressure, float dt) {
        Vector3 p = t.InverseTransformPoint(position);
        Vector3 d = currentVertexPosition - p;
        float len2 = glm::dot(d, d);
        currentVelocity += Vec::Normalized(d) * (pressure / (1.f + len2)) * dt;
    }
};

class JellyObject : public Behaviour {
public:
    float bounceSpeed = 0.f;
    float fallForce = 0.f;
    float stiffness = 0.f;

    void OnCreate() override { _filter = Get<MeshFilter>(); }
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnCollisionEnter(const Collision& collision) override;
    // One push at a world point (what a contact does).
    void Press(const Vector3& worldPoint, const Vector3& normal);

    const std::vector<JellyVertex>& Vertices() const { return jellyVertices; }

private:
    Ref<MeshFilter> _filter;
    std::vector<JellyVertex> jellyVertices;
    std::vector<Vector3> currentMeshVertices;
};

class DeformationObject : public Behaviour {
public:
    float maxDeform = 0.1f;
    float damageFalloff = 1.f;
    float _deformRadius = 1.f;
    float _damageMultiplay = 1.f;

    void OnCreate() override {
        _filter = Get<MeshFilter>();
        _collider = Get<MeshCollider>();
    }
    void OnFirstFrame() override;
    void OnCollisionEnter(const Collision& collision) override;
    void AddDepresion(const Vector3& point, float radius, float damageMultiply);

private:
    Ref<MeshFilter> _filter;
    Ref<MeshCollider> _collider;
    std::vector<Vector3> startingVerticies, meshVerticies;
};

class RubberEffect : public Behaviour {
public:
    float bounceFactor = 20.f;
    float wobbleFactor = 10.f;
    float maxTranslation = 0.05f;
    float maxRotationDegrees = 5.f;

    void OnCreate() override {
        _previousPosition = transform().position();
        _previousRotation = transform().rotation();
    }
    void OnLateFrame() override;

private:
    Vector3 _previousPosition{0.f};
    Quaternion _previousRotation{1.f, 0.f, 0.f, 0.f};
};

// Keeps a mesh collider on the shape of a mesh that deforms: bakes the renderer's current mesh
// into one mesh of its own each frame and hands that to the collider.
class SetMk : public Behaviour {
public:
    Ref<MeshFilter> mr;
    Ref<MeshCollider> mc;
    void OnFrame() override;

private:
    Mesh _baked;  // ours, reused every frame and freed with the behaviour
};

}  // namespace game
