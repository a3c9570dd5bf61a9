/*
 * Keeps a local pose per transform and derives the world matrix and rotation from it on demand.
 * Setters reject non-finite input, store local values and mark the subtree dirty; world readers go
 * through UpdateWorld, which brings the ancestors up to date and caches the result. World setters
 * convert into the parent's space, so the local pose stays the one source of truth. SetParent and
 * SetSiblingIndex keep the child lists, or the scene's root list, in step with the parent links.
 * Even const reads may write the cache and the shared stamp counter.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
uint64_t g_stampCounter = 0;
// Renormalise only what drifted: a unit quaternion written back must read back bit for bit.
Quaternion Unit(const Quaternion& q) {
    float l2 = glm::dot(q, q);
    return std::fabs(l2 - 1.f) > 1e-6f ? q / std::sqrt(l2) : q;
}
}

// Copies the local pose only: parent, children and cache keep their defaults, so the copy starts
// unlinked and dirty.
Transform::Transform(const Transform& o)
    : Component(o), _localPosition(o._localPosition), _localRotation(o._localRotation), _localScale(o._localScale) {}

void Transform::MarkDirty() {
    // Invariant: a dirty transform has only dirty descendants, so the walk stops early.
    if (_dirty) return;
    _dirty = true;
    for (Transform* c : _children) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    // A clean transform has clean ancestors: writes dirty whole subtrees, and the parent is
    // updated before the child's flag is cleared. That is why this test need not look upwards.
    if (!_dirty) return;
    Matrix4 local = TRS(_localPosition, _localRotation, _localScale);
    if (_parent) {
        _parent->UpdateWorld();
        _world = _parent->_world * local;
        _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
    // One counter serves all transforms, so two recomputations don't share a stamp. Several writes
    // with no read between them give one new stamp.
    _stamp = ++g_stampCounter;
}

uint64_t Transform::changeStamp() const {
    // Without this a pending write would still show the old stamp.
    UpdateWorld();
    return _stamp;
}

[[gnu::cold, gnu::noinline]] static void ReportNonFinite(const Transform& t, const char* what) {
    Log::Error(std::string("ignored a non-finite ") + what + " for '" + t.gameObject().name + "'");
}
// Returns ok unchanged, so a setter logs and leaves with its old value kept. A NaN let through
// would spread to the world values of the whole subtree.
static inline bool CheckFinite(const Transform& t, bool ok, const char* what) {
    if (!ok) [[unlikely]]
        ReportNonFinite(t, what);
    return ok;
}

void Transform::SetLocalPosition(const Vector3& p) {
    if (!CheckFinite(*this, Vec::IsFinite(p), "position")) return;
    _localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    if (!CheckFinite(*this, Vec::IsFinite(q), "rotation")) return;
    _localRotation = Unit(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    if (!CheckFinite(*this, Vec::IsFinite(s), "scale")) return;
    _localScale = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (!CheckFinite(*this, Vec::IsFinite(p) && Vec::IsFinite(q), "pose")) return;
    _localPosition = p;
    _localRotation = Unit(q);
    MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return _world;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    UpdateWorld();
    return Vector3(_world[3]);
}
Quaternion Transform::rotation() const {
    UpdateWorld();
    return _worldRotation;
}
Vector3 Transform::lossyScale() const {
    UpdateWorld();
    // Scale along the rotated axes; exact without shear.
    Quaternion inv = glm::inverse(_worldRotation);
    // Undoing the rotation leaves the scale on the diagonal: an unrotated child scaled 3 under a
    // parent scaled 2 reads 6, and a mirrored axis stays negative.
    glm::mat3 m = glm::mat3_cast(inv) * glm::mat3(_world);
    return {m[0][0], m[1][1], m[2][2]};
}

void Transform::SetPosition(const Vector3& p) {
    if (!CheckFinite(*this, Vec::IsFinite(p), "position")) return;
    // An unrotated parent at x = 10 with scale 2 turns world x = 14 into local x = 2; w = 1 makes
    // the parent's translation count.
    _localPosition = _parent ? Vector3(glm::inverse(_parent->localToWorldMatrix()) * Vector4(p, 1.f)) : p;
    MarkDirty();
}
void Transform::SetRotation(const Quaternion& q) {
    if (!CheckFinite(*this, Vec::IsFinite(q), "rotation")) return;
    _localRotation = Unit(_parent ? glm::inverse(_parent->rotation()) * q : q);
    MarkDirty();
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(const Vector3& d, bool worldSpace) {
    // A local offset is turned but not scaled, so its length is in world units.
    SetPosition(position() + (worldSpace ? d : rotation() * d));
}
void Transform::Rotate(const Vector3& e, bool worldSpace) {
    Quaternion q = Quat::Euler(e);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(_localRotation * q);
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1.f));
}
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.f)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(v, 0.f));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

// Counts the transform itself as its own child, so SetParent refuses self-parenting with the same
// test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == _parent) return;
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("cannot parent '" + gameObject().name + "' under its own descendant '" +
                   newParent->gameObject().name + "'");
        return;
    }
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    // The world pose must be read while the old parent is still linked; afterwards it would be
    // computed through the new one.
    if (keepWorld) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    GameObject& go = gameObject();
    Scene* oldScene = go.scene();
    if (_parent) {
        auto& sib = _parent->_children;
        // Relies on a parented transform being in its parent's list: erase must not be given
        // end().
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else if (oldScene) {
        oldScene->RemoveRoot(this);
    }
    _parent = newParent;
    if (_parent) {
        _parent->_children.push_back(this);
        // An object follows its new parent into that parent's scene.
        Scene* target = _parent->gameObject().scene();
        if (target != oldScene) go.MoveToScene(target);
    } else if (oldScene) {
        oldScene->AddRoot(this);
    }
    if (keepWorld) {
        if (_parent) {
            _localPosition = Vector3(glm::inverse(_parent->localToWorldMatrix()) * Vector4(wp, 1.f));
            _localRotation = glm::normalize(glm::inverse(_parent->rotation()) * wr);
            Vector3 ps = _parent->lossyScale();
            // World 6 under a parent scale of 2 gives local 3; a parent scale near zero can't be
            // divided out, so the world value is taken as it is.
            auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
            _localScale = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
        } else {
            _localPosition = wp;
            _localRotation = wr;
            _localScale = ws;
        }
    }
    _dirty = false;  // force the walk: the whole subtree moved
    MarkDirty();
    go.RefreshActivation();
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (_parent)
        list = &_parent->_children;
    else if (gameObject().scene())
        list = &gameObject().scene()->Roots();
    if (!list) return 0;
    return static_cast<int>(std::find(list->begin(), list->end(), this) - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>* list = nullptr;
    if (_parent)
        list = &_parent->_children;
    else if (gameObject().scene())
        list = &gameObject().scene()->RootsMutable();
    if (!list) return;
    // Removing first makes the index count among the other siblings: moving A in [A, B, C] to 1
    // gives [B, A, C]. The clamp puts larger indices at the end, which SetAsLastSibling relies on.
    list->erase(std::find(list->begin(), list->end(), this));
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Looks at direct children only, one level per path segment. When several share the head name, a
// failed search under one goes on to the next.
Transform* Transform::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : _children) {
        if (c->gameObject().name != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

}  // namespace engine
