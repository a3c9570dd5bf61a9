#pragma once
// Joints between the Rigidbody on their own object and a connected body (or a fixed point in the
// world when none is connected). A joint exists in the world while both bodies do: destroying
// either body removes it; deactivating one takes it out until the body is back. A joint connected
// to its own body is refused with an error naming the object.
//
//     auto& j = hand.Add<SpringJoint>();
//     j.SetConnectedBody(bone.Get<Rigidbody>());
//     j.SetAutoConfigureConnectedAnchor(false);
//     j.SetSpring(1000.f);
//     j.SetMaxDistance(0.05f);
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsModule;
class PhysicsWorld;
class Rigidbody;

// A limit of a character joint: the angle in degrees, how much the limb bounces off it (0..1)
// and the distance at which the limit starts to be watched.
using SoftJointLimit = JointLimit;

class Joint : public Behaviour {
public:
    Joint() = default;
    Joint(const Joint& o);  // settings only; a connected body inside a copied tree is the copy's
    Joint& operator=(const Joint&) = delete;
    ~Joint() override;

    Rigidbody* connectedBody() const { return _connected.Get(); }
    // Null: the connected anchor is a fixed point in the world.
    void SetConnectedBody(Rigidbody* body);

    // In the object's local space (scaled as its children are).
    const Vector3& anchor() const { return _anchor; }
    void SetAnchor(const Vector3& anchor);
    // In the connected object's local space, or in the world when nothing is connected. With
    // auto-configuration it is placed where the anchor is when the joint is made, and reads back
    // so.
    const Vector3& connectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const Vector3& connectedAnchor);
    bool autoConfigureConnectedAnchor() const { return _autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    // Whether the two joined bodies still collide with each other (they do not by default).
    bool enableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);

    bool isInWorld() const { return !_joint.IsNull(); }
    JointId jointId() const { return _joint; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Where the joint is made: the two bodies and the anchors in their body frames.
    struct Placement {
        BodyId body;
        BodyId connected;         // null: the world
        Vector3 anchor{0.f};      // in the body's frame
        Vector3 connectedAnchor;  // in the connected body's frame, or the world
        bool autoConfigure = true;
        bool enableCollision = false;
    };
    virtual JointId Create(PhysicsWorld& world, const Placement& placement) = 0;
    // Pushes the values that can change on a live joint.
    virtual void Apply(PhysicsWorld& world) = 0;
    virtual const char* Kind() const = 0;
    // A setting changed: applied at once when the joint exists.
    void SettingsChanged();
    // A setting the server cannot change in place changed: the joint is made again at the next
    // step, measured from the bodies' poses then.
    void Rebuild();
    PhysicsWorld* LiveWorld() const;

private:
    friend class PhysicsModule;
    PhysicsModule* Module() const;

    Ref<Rigidbody> _connected;
    bool _hasConnected = false;  // a body was given; once it is destroyed the joint is gone
    Vector3 _anchor{0.f};
    Vector3 _connectedAnchor{0.f};
    bool _autoConfigure = true;
    bool _enableCollision = false;

    // Kept by the physics module.
    PhysicsModule* _module = nullptr;
    JointId _joint;
    bool _rebuild = false;
    bool _reported = false;  // the current problem was logged once
    bool _registered = false;
};

class SpringJoint : public Joint {
public:
    SpringJoint() = default;
    SpringJoint(const SpringJoint&) = default;

    // No force while the anchors are between minDistance and maxDistance apart (widened by the
    // tolerance); outside, a spring of `spring` with damping `damper` pulls them back.
    float spring() const { return _settings.spring; }
    void SetSpring(float spring);
    float damper() const { return _settings.damper; }
    void SetDamper(float damper);
    float minDistance() const { return _settings.minDistance; }
    void SetMinDistance(float distance);
    float maxDistance() const { return _settings.maxDistance; }
    void SetMaxDistance(float distance);
    float tolerance() const { return _settings.tolerance; }
    void SetTolerance(float tolerance);
    const SpringSettings& settings() const { return _settings; }

    // The distance between the two anchors now (0 while the joint is not in the world).
    float currentDistance() const;

protected:
    JointId Create(PhysicsWorld& world, const Placement& placement) override;
    void Apply(PhysicsWorld& world) override;
    const char* Kind() const override { return "SpringJoint"; }

private:
    bool Checked(float value, const char* what) const;
    SpringSettings _settings;
};

// Holds the two bodies in the pose they had relative to each other when it was made.
class FixedJoint : public Joint {
public:
    FixedJoint() = default;
    FixedJoint(const FixedJoint&) = default;

protected:
    JointId Create(PhysicsWorld& world, const Placement& placement) override;
    void Apply(PhysicsWorld&) override {}
    const char* Kind() const override { return "FixedJoint"; }
};

// A ball-and-socket joint with limits measured from the pose the bodies have when it is made:
// twist about `axis` between the low and high limits, swing 1 about `swingAxis` and swing 2
// about their cross product, each both ways. Axes are in the object's local space.
class CharacterJoint : public Joint {
public:
    CharacterJoint() = default;
    CharacterJoint(const CharacterJoint&) = default;

    const Vector3& axis() const { return _axis; }
    void SetAxis(const Vector3& axis);
    const Vector3& swingAxis() const { return _swingAxis; }
    void SetSwingAxis(const Vector3& swingAxis);

    const SoftJointLimit& lowTwistLimit() const { return _limits.lowTwist; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& highTwistLimit() const { return _limits.highTwist; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& swing1Limit() const { return _limits.swing1; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& swing2Limit() const { return _limits.swing2; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const CharacterLimits& limits() const { return _limits; }
    void SetLimits(const CharacterLimits& limits);

    // (twist, swing 1, swing 2) in degrees as the limits measure them (zero while not in the
    // world).
    Vector3 currentAngles() const;

protected:
    JointId Create(PhysicsWorld& world, const Placement& placement) override;
    void Apply(PhysicsWorld& world) override;
    const char* Kind() const override { return "CharacterJoint"; }

private:
    Vector3 _axis{1.f, 0.f, 0.f};
    Vector3 _swingAxis{0.f, 1.f, 0.f};
    CharacterLimits _limits;
};

}  // namespace engine
