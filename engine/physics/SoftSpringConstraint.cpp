/*
 * Turns a spring with a dead zone into one distance row and solves it with the other joints and
 * the contacts of a step. Bullet asks getInfo1 for the row count, which takes the measurements,
 * and getInfo2 then fills the row from them, so those members must stay unchanged between the two
 * calls. SoftRowSolver::convertJoints softens the finished row and starts it from the last
 * impulse, solveSingleIteration sweeps the rows through SolveRow, and the finish step hands
 * character joints their impulses back.
 */
#include "engine/physics/SoftSpringConstraint.h"

#include "engine/physics/CharacterConstraint.h"
#include "engine/physics/SolverRow.h"

#include <algorithm>
#include <type_traits>

namespace engine {

// MAX_CONSTRAINT_TYPE belongs to none of Bullet's built-in constraints, so the user type is what
// identifies a spring to the solver. Until SetSpring is called, stiffness and damping are zero and
// Measure reports no row.
SoftSpringConstraint::SoftSpringConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btVector3& pivotInA,
                                           const btVector3& pivotInB)
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, bodyA, bodyB), m_pivotInA(pivotInA), m_pivotInB(pivotInB) {
    setUserConstraintType(kUserType);
}

void SoftSpringConstraint::SetPivots(const btVector3& pivotInA, const btVector3& pivotInB) {
    m_pivotInA = pivotInA;
    m_pivotInB = pivotInB;
}

void SoftSpringConstraint::SetSpring(btScalar stiffness, btScalar damping, btScalar minDistance, btScalar maxDistance,
                                     btScalar tolerance) {
    // std::max hands back a NaN given as its first argument, so arguments must already be finite;
    // CheckedSpring sees to that for the joints made in PhysicsWorld.
    m_stiffness = std::max(stiffness, btScalar(0));
    m_damping = std::max(damping, btScalar(0));
    minDistance = std::max(minDistance, btScalar(0));
    maxDistance = std::max(maxDistance, minDistance);
    tolerance = std::max(tolerance, btScalar(0));
    // With a minimum of 0.5, a maximum of 2 and a tolerance of 0.1 the dead zone runs from 0.4 to
    // 2.1. When the tolerance exceeds the minimum, the lower edge becomes 0 and the spring can no
    // longer push, as no distance is below 0.
    m_low = std::max(minDistance - tolerance, btScalar(0));
    m_high = maxDistance + tolerance;
}

btScalar SoftSpringConstraint::CurrentDistance() const {
    const btTransform& ta = m_rbA.getCenterOfMassTransform();
    const btTransform& tb = m_rbB.getCenterOfMassTransform();
    return ((ta * m_pivotInA) - (tb * m_pivotInB)).length();
}

void SoftSpringConstraint::Measure() {
    const btTransform& ta = m_rbA.getCenterOfMassTransform();
    const btTransform& tb = m_rbB.getCenterOfMassTransform();
    m_relA = ta.getBasis() * m_pivotInA;
    m_relB = tb.getBasis() * m_pivotInB;
    // Points from B's anchor to A's, so a positive impulse along the normal drives the anchors
    // apart and a negative one pulls them together.
    const btVector3 d = (ta.getOrigin() + m_relA) - (tb.getOrigin() + m_relB);
    const btScalar distance = d.length();
    // With the anchors on top of each other there is no direction; keep the last one so a
    // minimum distance still pushes them apart along a sensible line.
    if (distance > btScalar(1e-6)) m_normal = d / distance;

    // Taken before the flag is overwritten, because the last test below must know whether the row
    // was also on in the step before.
    const bool wasActive = m_active;
    m_active = false;
    // This early return also protects getInfo2, whose denominator would be zero with neither
    // stiffness nor damping.
    if (m_stiffness <= 0 && m_damping <= 0) {
        m_lastImpulse = 0;
        return;
    }
    if (distance > m_high) {
        // The error is signed: with a dead zone of 0.4 to 2.1, a distance of 2.5 gives +0.4 and a
        // distance of 0.3 gives -0.1.
        m_error = distance - m_high;
        m_active = true;
    } else if (distance < m_low) {
        m_error = distance - m_low;
        m_active = true;
    }
    // A row that switches off, or crosses from stretched to compressed, starts afresh.
    if (!m_active || !wasActive || (m_error > 0) != (m_lastImpulse < 0)) m_lastImpulse = 0;
}

void SoftSpringConstraint::getInfo1(btConstraintInfo1* info) {
    Measure();
    // Bullet calls getInfo2 only for constraints that report rows here, so inside the dead zone
    // nothing is written or solved.
    info->m_numConstraintRows = m_active ? 1 : 0;
    info->nub = m_active ? 5 : 6;
}

void SoftSpringConstraint::getInfo2(btConstraintInfo2* info) {
    const btScalar h = btScalar(1) / info->fps;
    const btScalar denominator = m_damping + h * m_stiffness;  // > 0 whenever the row is active
    // With h = 1/60, k = 600 and c = 10, h k is 10 and the denominator 20, so beta is 0.5 and the
    // compliance 3. Without a damper beta is 1; without a spring it is 0 and the row only resists
    // motion.
    const btScalar beta = h * m_stiffness / denominator;
    m_compliance = btScalar(1) / (h * denominator);

    // Row: d/dt of the anchor distance, n . (vA + wA x rA - vB - wB x rB).
    const btVector3 angularA = m_relA.cross(m_normal);
    const btVector3 angularB = m_relB.cross(m_normal);
    for (int i = 0; i < 3; ++i) {
        info->m_J1linearAxis[i] = m_normal[i];
        info->m_J1angularAxis[i] = angularA[i];
        info->m_J2linearAxis[i] = -m_normal[i];
        info->m_J2angularAxis[i] = -angularB[i];
    }
    // The velocity the row asks for, opposite in sign to the error: at 60 steps a second, beta 0.5
    // and error 0.1 ask for -3, which closes the gap.
    info->m_constraintError[0] = -beta * info->fps * m_error;
    info->cfm[0] = 0;  // replaced by SoftenRow once Bullet knows the row's effective mass
    // Bilateral: outside the dead zone the damper may push as well as pull, as a real one does.
}

void SoftSpringConstraint::SoftenRow(btSolverConstraint& row, btSolverBody& bodyA, btSolverBody& bodyB,
                                     btScalar warmStart) {
    // Bullet leaves this at zero when neither body can be moved along the row, and the divisions
    // below would then fail.
    const btScalar rigidMass = row.m_jacDiagABInv;
    if (rigidMass <= 0) return;
    const btScalar softMass = btScalar(1) / (btScalar(1) / rigidMass + m_compliance);
    // Bullet has already multiplied the right-hand side by the rigid mass, so only the ratio is
    // applied. A rigid mass of 2 with compliance 3 gives a soft mass of 1 / 3.5, about 0.286, and
    // scales the right-hand side by 1/7.
    row.m_rhs *= softMass / rigidMass;
    row.m_cfm = m_compliance * softMass;
    row.m_jacDiagABInv = softMass;
    // The solver converges to the same impulse from any start; from last step's it gets there in
    // far fewer passes.
    const btScalar impulse = m_lastImpulse * warmStart;
    if (impulse != 0) {
        row.m_appliedImpulse = impulse;
        // The recorded impulse and the body velocities must change together; otherwise SolveRow
        // would count an impulse the bodies never received.
        ApplyRowImpulse(row, bodyA, bodyB, impulse);
    }
}

void SoftRowSolver::convertJoints(btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info) {
    // The base class has to run first, as it creates the rows and the per-constraint row counts
    // read below.
    btSequentialImpulseConstraintSolver::convertJoints(constraints, numConstraints, info);
    // With warm starting switched off the factor is zero, but spring rows are still softened.
    const btScalar warmStart = (info.m_solverMode & SOLVER_USE_WARMSTARTING) ? info.m_warmstartingFactor : 0;
    int row = 0;
    for (int i = 0; i < numConstraints; ++i) {
        const int rows = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        // A constraint without rows must be skipped: the running index then points at the next
        // constraint's row or past the end. Row counts of 1, 0 and 3 give starting rows 0, 1 and
        // 1.
        if (rows > 0 && constraints[i]->getUserConstraintType() == SoftSpringConstraint::kUserType) {
            btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[row];
            static_cast<SoftSpringConstraint*>(constraints[i])
                ->SoftenRow(c, m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], warmStart);
        } else if (rows > 0 && constraints[i]->getUserConstraintType() == CharacterConstraint::kUserType) {
            btSolverConstraint* first = &m_tmpSolverNonContactConstraintPool[row];
            static_cast<CharacterConstraint*>(constraints[i])
                ->WarmStartRows(first, rows, m_tmpSolverBodyPool[first->m_solverBodyIdA],
                                m_tmpSolverBodyPool[first->m_solverBodyIdB], warmStart, m_step);
        }
        row += rows;
    }
}

btScalar SoftRowSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                      const btContactSolverInfo& info) {
    // A constraint's rows lie together in the pool, in the order it wrote them.
    const int total = m_tmpSolverNonContactConstraintPool.size();
    // This runs before the base class finishes, because that call empties the row pools. Springs
    // need nothing here: Bullet writes their applied impulse back and buildJacobian picks it up in
    // the next solve.
    for (int row = 0; row < total;) {
        auto* constraint = static_cast<btTypedConstraint*>(m_tmpSolverNonContactConstraintPool[row].m_originalContactPoint);
        int end = row + 1;
        while (end < total && m_tmpSolverNonContactConstraintPool[end].m_originalContactPoint == constraint) ++end;
        if (constraint && constraint->getUserConstraintType() == CharacterConstraint::kUserType)
            static_cast<CharacterConstraint*>(constraint)->KeepRowImpulses(&m_tmpSolverNonContactConstraintPool[row], end - row, m_step);
        row = end;
    }
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
}

namespace {

// One row of the projected Gauss-Seidel pass: its impulse moved towards what the row asks,
// within its bounds, and the change applied to both bodies. Returns the change.
template <bool kUpperBound>
inline btScalar SolveRow(btSolverBody& bodyA, btSolverBody& bodyB, btSolverConstraint& c) {
    // The softness term grows with the impulse already applied, so the row settles where spring
    // force and motion balance instead of pushing until the error is gone.
    btScalar deltaImpulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const btScalar deltaVel1Dotn = c.m_contactNormal1.dot(bodyA.internalGetDeltaLinearVelocity()) +
                                   c.m_relpos1CrossNormal.dot(bodyA.internalGetDeltaAngularVelocity());
    const btScalar deltaVel2Dotn = c.m_contactNormal2.dot(bodyB.internalGetDeltaLinearVelocity()) +
                                   c.m_relpos2CrossNormal.dot(bodyB.internalGetDeltaAngularVelocity());
    deltaImpulse -= deltaVel1Dotn * c.m_jacDiagABInv;
    deltaImpulse -= deltaVel2Dotn * c.m_jacDiagABInv;
    const btScalar sum = btScalar(c.m_appliedImpulse) + deltaImpulse;
    // The bound applies to the accumulated impulse, not to this change. With 3 applied, a change
    // of -5 and a lower limit of 0, the total becomes 0 and the change -3, which takes back no
    // more than was given.
    if (sum < c.m_lowerLimit) {
        deltaImpulse = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (kUpperBound && sum > c.m_upperLimit) {
        deltaImpulse = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    ApplyRowImpulse(c, bodyA, bodyB, deltaImpulse);
    return deltaImpulse;
}

}  // namespace

btScalar SoftRowSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    // The loops below follow one fixed order of row kinds, so modes that shuffle or interleave
    // rows are left to Bullet.
    if (info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS))
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds,
                                                                         numManifolds, constraints, numConstraints, info,
                                                                         debugDrawer);
    btSolverBody* solverBodies = &m_tmpSolverBodyPool[0];
    bool moved = false;
    auto solve = [&](btSolverConstraint& c, auto upper) {
        if (SolveRow<decltype(upper)::value>(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c) != 0)
            moved = true;
    };
    const int joints = m_tmpSolverNonContactConstraintPool.size();
    for (int j = 0; j < joints; ++j) {
        btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
        // A joint may ask for more passes than the solver's setting, so this test is made per row,
        // while contacts and friction sit out the extra passes.
        if (iteration < c.m_overrideNumSolverIterations) solve(c, std::true_type{});
    }
    if (iteration < info.m_numIterations) {
        const int contacts = m_tmpSolverContactConstraintPool.size();
        for (int j = 0; j < contacts; ++j) solve(m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]], std::false_type{});
        const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
        for (int j = 0; j < frictions; ++j) {
            btSolverConstraint& f = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
            // Friction is bounded by the normal impulse solved just above: a coefficient of 0.5
            // under an impulse of 10 allows -5 to 5. Contacts must therefore come first, and a
            // contact without load has its friction row skipped in this pass.
            const btScalar total = m_tmpSolverContactConstraintPool[f.m_frictionIndex].m_appliedImpulse;
            if (total > btScalar(0)) {
                f.m_lowerLimit = -(f.m_friction * total);
                f.m_upperLimit = f.m_friction * total;
                solve(f, std::true_type{});
            }
        }
        const int rollings = m_tmpSolverContactRollingFrictionConstraintPool.size();
        for (int j = 0; j < rollings; ++j) {
            btSolverConstraint& r = m_tmpSolverContactRollingFrictionConstraintPool[j];
            const btScalar total = m_tmpSolverContactConstraintPool[r.m_frictionIndex].m_appliedImpulse;
            if (total > btScalar(0)) {
                btScalar magnitude = r.m_friction * total;
                // Caps the bound at the coefficient itself: with 0.1, an impulse of 0.5 allows
                // 0.05, but an impulse of 3 allows 0.1 and not 0.3.
                if (magnitude > r.m_friction) magnitude = r.m_friction;
                r.m_lowerLimit = -magnitude;
                r.m_upperLimit = magnitude;
                solve(r, std::true_type{});
            }
        }
    }
    // Bullet ends the passes when this is at most its threshold (zero unless set).
    return moved ? btScalar(1) : btScalar(0);
}

}  // namespace engine
