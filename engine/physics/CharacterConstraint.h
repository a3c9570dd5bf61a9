#pragma once
// The character joint's constraint: Bullet's 6-DoF constraint with its linear axes locked (a ball
// and socket) and its own angular limit rows.
//
// Bullet's 6-DoF limit rows let the body close only a fraction (the stop ERP) of the gap to a
// limit each step, at any distance from it: a limb swinging freely is braked long before it
// arrives and never bounces. Ours are speculative: each allows exactly the motion that ends at
// the limit, so inside the range the joint exerts nothing and arrivals are sharp; an arrival
// faster than kBounceSpeed bounces with the limit's bounciness, and a violated limit (after a
// hard landing the solver cannot fully resolve) is pushed back at kViolationErp of the error per
// step. Because every limit is watched every step, no contact distance is needed.
//
// Every row starts each step from the impulse it ended the last one with (SoftRowSolver warm
// starts them): a strapped body hangs on the same chain of joints step after step, and
// starting from zero the solver's passes never caught up with the load, so the limbs crept off
// their sockets (with ten passes a steady pull opened a shoulder 2 cm). Rows are matched by
// their place in the constraint; a change of row layout (a hold set or let go, new limits)
// starts from zero.
//
// Angles are the constraint's XYZ Euler angles of body A relative to body B, in radians, as
// Bullet measures them. Engine-internal: game code uses CharacterJointDef through PhysicsWorld.
#include <btBulletDynamicsCommon.h>

namespace engine {

ATTRIBUTE_ALIGNED16(class) CharacterConstraint : public btGeneric6DofSpring2Constraint {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // Tags the constraint so SoftRowSolver can find its rows.
    static constexpr int kUserType = 0x43485243;

    static constexpr btScalar kViolationErp = 0.8f;
    static constexpr btScalar kBounceSpeed = 0.2f;  // radians per second

    CharacterConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB);

    // Per angular axis (x, y, z), for the lower and the upper limit: the limit (radians) and its
    // bounciness. A lower limit above the upper leaves the axis free.
    void SetLimits(const btVector3& lower, const btVector3& upper, const btVector3& lowerBounce,
                   const btVector3& upperBounce);

    // Holds the pose the bodies have now with at most `torque` per axis (0: no hold). The pose
    // is led back at kHoldErp of its error per step, so a joint that gave returns gently.
    void SetHold(btScalar torque);
    static constexpr btScalar kHoldErp = 0.2f;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

    // For SoftRowSolver, around the solve of world step `step`: starts the constraint's `count`
    // rows from the impulses they ended step - 1 with (times `factor`, within each row's
    // bounds), and keeps what they end this one with.
    void WarmStartRows(btSolverConstraint* rows, int count, btSolverBody& bodyA, btSolverBody& bodyB, btScalar factor,
                       unsigned step);
    void KeepRowImpulses(const btSolverConstraint* rows, int count, unsigned step);
    static constexpr int kMaxRows = 12;  // six limits, three holds, three linear rows

private:
    struct LimitRow {
        int axis;
        bool upper;  // true: keeps the angle below the upper limit
    };

    void PlanRows();

    btVector3 m_lower{0, 0, 0}, m_upper{0, 0, 0};
    btVector3 m_lowerBounce{0, 0, 0}, m_upperBounce{0, 0, 0};
    LimitRow m_rows[6];
    int m_rowCount = 0;
    btScalar m_holdTorque = 0;
    btVector3 m_rest{0, 0, 0};  // the held angles
    btScalar m_stepTime = btScalar(1) / 50;  // for the bounce test: does the body arrive this step
    // Last step's row impulses, valid while the row layout stays `m_keptRows` rows.
    btScalar m_kept[kMaxRows] = {};
    int m_keptRows = 0;
    unsigned m_keptStep = 0;
};

}  // namespace engine
