/*
 * Four separate effects that rewrite a mesh or a pose while the game runs. The jelly and the dents
 * keep their own vertex arrays, copied on the first frame, and write the whole array back to the
 * mesh, so vertex edits made elsewhere are overwritten. Contacts feed both: for the jelly they add
 * velocity that OnFrame plays out as a damped spring, for the dents they move vertices for good.
 * The rubber effect trails the pose it finds each late frame, and SetMk passes a changing mesh on
 * to a collider.
 */
#include "game/cargo/SoftBody.h"

namespace game {

// ---- jelly ----

void JellyObject::OnFirstFrame() {
    if (!_filter) return;
    Mesh& mesh = _filter->mesh();  // the object's own copy, freed with its filter
    const auto& v = mesh.Vertices();
    jellyVertices.clear();
    currentMeshVertices = v;
    // Rest and current position start equal with no velocity, so the jelly stays still until a
    // press.
    for (size_t i = 0; i < v.size(); ++i) jellyVertices.emplace_back(static_cast<int>(i), v[i], v[i]);
}

void JellyObject::OnFrame() {
    if (!_filter || jellyVertices.empty()) return;
    float dt = Time::deltaTime();
    for (JellyVertex& jv : jellyVertices) {
        // Spring, damping, then movement with the new velocity. With an offset of 0.1, bounceSpeed
        // 20, stiffness 5 and a 0.02 s step, a resting vertex gets velocity -0.04, damped by 0.9
        // to -0.036, and moves back by 0.00072.
        jv.UpdateVelocity(bounceSpeed, dt);
        jv.currentVelocity *= 1.f - stiffness * dt;
        jv.currentVertexPosition += jv.currentVelocity * dt;
        currentMeshVertices[jv.verticeIndex] = jv.currentVertexPosition;
    }
    Mesh& mesh = _filter->mesh();
    mesh.EditVertices() = currentMeshVertices;
    mesh.RecalculateNormals();
}

void JellyObject::Press(const Vector3& worldPoint, const Vector3& normal) {
    // Pushed from just off the surface along the contact normal: the hit point itself scaled
    // from the world origin would depend on where the level happens to stand.
    Vector3 pressurePoint = worldPoint + normal * 0.1f;
    float dt = Time::deltaTime();
    // Only velocity changes here; the vertices move in the next OnFrame. The push fades with the
    // squared local distance: half at 1, a fifth at 2.
    for (JellyVertex& jv : jellyVertices) jv.ApplyPressureToVertex(transform(), pressurePoint, fallForce, dt);
}

// Each contact point pushes separately, so a collision with four points adds four pushes.
void JellyObject::OnCollisionEnter(const Collision& collision) {
    for (const ContactPoint& c : collision.contacts) Press(c.point, c.normal);
}

// ---- dents ----

void DeformationObject::OnFirstFrame() {
    if (!_filter) return;
    startingVerticies = _filter->mesh().Vertices();
    meshVerticies = startingVerticies;
}

void DeformationObject::AddDepresion(const Vector3& point, float radius, float damageMultiply) {
    if (!_filter || meshVerticies.empty()) return;
    Vector3 local = transform().InverseTransformPoint(point);
    for (size_t j = 0; j < meshVerticies.size(); ++j) {
        float dist = glm::distance(meshVerticies[j], local);
        float moved = glm::distance(startingVerticies[j], meshVerticies[j]);
        // A radius of 0 lets no vertex in, so the division below never sees it. A vertex already
        // maxDeform or more from its start takes no further dent.
        if (dist < radius && moved < maxDeform) {
            // With radius 1 and damageFalloff 1, a vertex 0.25 away gets 0.75; a falloff of 0
            // gives 1 across the whole radius.
            float f = 1.f - (dist / radius) * damageFalloff;
            Vector3 dent{Mathf::Clamp(f * local.x, 0.f, maxDeform), Mathf::Clamp(f * local.y, 0.f, maxDeform),
                         Mathf::Clamp(f * local.z, 0.f, maxDeform)};
            meshVerticies[j] -= dent * damageMultiply;
        }
    }
    Mesh& mesh = _filter->mesh();
    mesh.EditVertices() = meshVerticies;
    // Without this, later contacts would still meet the undented shape.
    if (_collider) _collider->SetMesh(mesh);
}

void DeformationObject::OnCollisionEnter(const Collision& collision) {
    for (const ContactPoint& c : collision.contacts) AddDepresion(c.point, _deformRadius, _damageMultiplay);
}

// ---- rubber ----

void RubberEffect::OnLateFrame() {
    float dt = Time::deltaTime();
    Vector3 animatedPosition = transform().position();
    Quaternion animatedRotation = transform().rotation();
    // At bounceFactor 20 a 0.02 s frame covers 0.4 of the way; from 0.05 s on the clamp gives 1
    // and the position lag vanishes.
    Vector3 goalPosition = Vec::Slerp(_previousPosition, animatedPosition, Mathf::Clamp01(dt * bounceFactor));
    Quaternion goalRotation = Quat::Slerp(_previousRotation, animatedRotation, Mathf::Clamp01(dt * wobbleFactor));
    // Measured from the animated pose, so the limits cap the lag itself: a goal 0.2 behind is
    // shown only 0.05 behind at the default maxTranslation.
    Quaternion rotation = Quat::RotateTowards(animatedRotation, goalRotation, maxRotationDegrees);
    Vector3 position = Vec::MoveTowards(animatedPosition, goalPosition, maxTranslation);
    transform().SetPositionAndRotation(position, rotation);
    // The lagging pose is stored, not the animated one, so the trail carries over into the next
    // frame.
    _previousPosition = transform().position();
    _previousRotation = transform().rotation();
}

// ---- collider following a deforming mesh ----

void SetMk::OnFrame() {
    if (!mr || !mc) return;
    const std::shared_ptr<Mesh>& source = mr->sharedMesh();
    if (!source) return;
    // One baked mesh, ours, reused: never a new mesh a frame, never clearing one we do not own.
    _baked.EditVertices() = source->Vertices();
    // Copied along with the vertices, so the indices still fit if the source is swapped for a mesh
    // of another size.
    _baked.EditTriangles() = source->Triangles();
    mc->SetMesh(_baked);
}

}  // namespace game
