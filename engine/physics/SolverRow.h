#pragma once
// What the game's solver does to one row of Bullet's sequential impulse solver, in one place:
// the row warm starts, the soft rows and the solver's own pass all move bodies the same way.
//
// Engine-internal.
#include <btBulletDynamicsCommon.h>

namespace engine {

// Applies `impulse` along the row to both of its bodies (a static body's side does nothing).
inline void ApplyRowImpulse(const btSolverConstraint& row, btSolverBody& bodyA, btSolverBody& bodyB, btScalar impulse) {
    bodyA.internalApplyImpulse(row.m_contactNormal1 * bodyA.internalGetInvMass(), row.m_angularComponentA, impulse);
    bodyB.internalApplyImpulse(row.m_contactNormal2 * bodyB.internalGetInvMass(), row.m_angularComponentB, impulse);
}

}  // namespace engine
