#pragma once
// The spring joint's constraint, solved inside Bullet's sequential impulse solver.
//
// A spring with a dead zone: while the distance between the two anchors lies within
// [minDistance - tolerance, maxDistance + tolerance] the constraint has no rows and exerts nothing.
// Outside, it is one soft distance row pulling back to the nearer edge of that range. The softness
// is the implicit (backward Euler) form of a spring-damper, so a stiff spring on a light body stays
// stable at any time step:
//     h = dt,  k = spring,  c = damper
//     beta  = h k / (c + h k)        fraction of the error corrected per step
//     gamma = 1 / (h (c + h k))      compliance: impulse-space softness of the row
//     J v2 + (beta / h) C + gamma * lambda = 0
// At rest under a load F this settles at C = F / k exactly, the static stretch of the spring.
//
// Bullet's solver folds a row's CFM into its iteration but not into its effective mass, which only
// converges for small CFM. SoftRowSolver therefore finishes these rows the way Bullet finishes its
// own contacts: effective mass 1 / (J M^-1 J^T + gamma) and CFM gamma times that. It also warm
// starts them from the last step's impulse, as Bullet does for contacts but not for joints: a
// chain of forty springs carries its weight in a few iterations instead of stretching until the
// solver's ten passes reach the top. Any world that steps SoftSpringConstraints must use
// SoftRowSolver.
//
// Engine-internal: game code uses SpringJointDef through PhysicsWorld.
#include <btBulletDynamicsCommon.h>

namespace engine {

ATTRIBUTE_ALIGNED16(class) SoftSpringConstraint : public btTypedConstraint {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // Tags the constraint so SoftRowSolver can find its row.
    static constexpr int kUserType = 0x53505247;

    // Pivots in each body's centre-of-mass frame.
    SoftSpringConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btVector3& pivotInA, const btVector3& pivotInB);

    void SetPivots(const btVector3& pivotInA, const btVector3& pivotInB);
    const btVector3& PivotInA() const { return m_pivotInA; }
    const btVector3& PivotInB() const { return m_pivotInB; }
    // Negative values are clamped to zero and maxDistance to at least minDistance.
    void SetSpring(btScalar stiffness, btScalar damping, btScalar minDistance, btScalar maxDistance, btScalar tolerance);

    // Distance between the anchors in the bodies' current poses.
    btScalar CurrentDistance() const;

    // Called by SoftRowSolver after Bullet has set the row up: makes the row soft and starts it
    // from the impulse it ended the last step with.
    void SoftenRow(btSolverConstraint& row, btSolverBody& bodyA, btSolverBody& bodyB, btScalar warmStart);

    // Bullet calls this first in every solve, before it clears last step's impulse.
    void buildJacobian() override { m_lastImpulse = m_appliedImpulse; }
    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    void Measure();

    btVector3 m_pivotInA, m_pivotInB;
    btScalar m_stiffness = 0, m_damping = 0;
    btScalar m_low = 0, m_high = 0;  // the dead zone, tolerance included
    // Measured in getInfo1 and used by getInfo2 of the same step.
    btVector3 m_normal{0, 1, 0};
    btVector3 m_relA{0, 0, 0}, m_relB{0, 0, 0};
    btScalar m_error = 0;
    btScalar m_compliance = 0;
    btScalar m_lastImpulse = 0;  // of the last step the row was active in, for warm starting
    bool m_active = false;
};

// The sequential impulse solver with SoftSpringConstraint rows finished as soft rows, and
// CharacterConstraint rows warm started from the last step.
ATTRIBUTE_ALIGNED16(class) SoftRowSolver : public btSequentialImpulseConstraintSolver {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // Once a world step, before its islands are solved.
    void prepareSolve(int, int) override { ++m_step; }

protected:
    void convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) override;
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override;
    // One pass over the rows, as Bullet's own pass in its default mode does it (joints, then
    // contacts, their friction and rolling friction, in the same order and the same arithmetic:
    // the rows are solved by the same header code), without what it costs around them: a call
    // through a pointer per row, a division per row for a convergence figure that only ever ends
    // the passes early when every row stood still (and then every later pass would change
    // nothing either), and offering each constraint Bullet's old self-solving call, which none of
    // ours has. The rows' solving was a third of a flight's work. Other solver modes go through
    // Bullet's pass.
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

private:
    // Counts world steps: a constraint warm starts only from impulses of the step just before
    // (not from a solve long ago, before its bodies were frozen or its island fell asleep).
    unsigned m_step = 0;
};

}  // namespace engine
