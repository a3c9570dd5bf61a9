/*
 * The fixture owns an engine, and gtest builds a new fixture for each test, so objects made in one
 * test do not carry over to the next. A test places objects with the builders, lets time pass only
 * by calling Frames, then reads the bodies or queries the world. A ContactProbe added to an object
 * turns its contact callbacks into text lines in a ContactLog that the test owns, so the log must
 * outlive the probe's callbacks.
 */
#pragma once
// A fresh engine stepping once per frame at 50 Hz, and builders for the small scenes the physics
// component tests use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/components/PhysicsComponents.h"

namespace physicstest {

using namespace engine;

// Must stay 1 / 50, matching the frame rate set in the fixture: with a longer or shorter step, a
// frame would no longer be one step and counts such as Frames(10) would mean another length of
// time.
inline constexpr float kDt = 0.02f;

class PhysicsFixture : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so both settings are made with the engine
    // already in existence.
    PhysicsFixture() {
        Application::SetTargetFrameRate(50);  // one physics step per frame
        Time::SetFixedDeltaTime(kDt);
    }

    void Frames(int n) { engine.RunFrames(n); }

    // `at` is a world position even under a parent: a child asked for at {1, 2, 0} below an
    // unrotated, unscaled parent at {0, 2, 0} ends up with local position {1, 0, 0}.
    GameObject& Make(const std::string& name, const Vector3& at = Vector3(0.f), Transform* parent = nullptr) {
        GameObject& go = engine.CreateObject(name, parent);
        if (parent) go.transform().SetPosition(at);
        else go.transform().SetLocalPosition(at);
        return go;
    }

    // A simulated (or kinematic) sphere.
    Rigidbody& Ball(const std::string& name, const Vector3& at, float radius = 0.25f, bool gravity = true) {
        GameObject& go = Make(name, at);
        go.Add<SphereCollider>().SetRadius(radius);
        Rigidbody& rb = go.Add<Rigidbody>();
        rb.SetUseGravity(gravity);
        return rb;
    }

    // A static box whose top face is at y = top.
    BoxCollider& Ground(const std::string& name = "Ground", float top = 0.f, float halfSize = 10.f) {
        // The box is 1 high, so its centre lies half a unit below the top: top = -2 puts it at
        // -2.5.
        GameObject& go = Make(name, {0.f, top - 0.5f, 0.f});
        BoxCollider& box = go.Add<BoxCollider>();
        box.SetSize({2.f * halfSize, 1.f, 2.f * halfSize});
        return box;
    }

    PhysicsWorld& World() { return Physics::world(); }

    Engine engine;
};

// Records the contact callbacks a behaviour receives, as "Receiver:kind:Other" lines.
struct ContactLog {
    std::vector<std::string> lines;
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
};

struct ContactProbe : Behaviour {
    ContactLog* log = nullptr;
    std::function<void(ContactProbe&, Collider&)> onTriggerEnter;
    std::function<void(ContactProbe&, const Collision&)> onCollisionEnter;
    Collision lastEnter;  // contacts span copied out below
    std::vector<ContactPoint> lastContacts;

    explicit ContactProbe(ContactLog* l = nullptr) : log(l) {}
    void Write(const char* kind, const Collider& other) {
        // Lines carry object names only, so two objects of the same name cannot be told apart in
        // the log.
        if (log) log->lines.push_back(gameObject().name + ":" + kind + ":" + other.gameObject().name);
    }
    void OnTriggerEnter(Collider& other) override {
        Write("TriggerEnter", other);
        if (onTriggerEnter) onTriggerEnter(*this, other);
    }
    void OnTriggerExit(Collider& other) override { Write("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override {
        Write("CollisionEnter", *c.collider);
        // The copy is stored before the hook runs, so the hook can already use lastEnter and
        // lastContacts. Later readers should take the points from lastContacts, which owns them.
        lastEnter = c;
        lastContacts.assign(c.contacts.begin(), c.contacts.end());
        if (onCollisionEnter) onCollisionEnter(*this, c);
    }
    void OnCollisionExit(const Collision& c) override { Write("CollisionExit", *c.collider); }
};

// Compares the straight-line distance, not each axis. A NaN component makes the comparison false
// and so reports a failure.
inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance) {
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tolerance
                                         << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace physicstest
