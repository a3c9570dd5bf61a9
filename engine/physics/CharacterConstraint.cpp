#include "engine/physics/CharacterConstraint.h"

#include "engine/physics/SolverRow.h"

namespace engine {

CharacterConstraint::CharacterConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA,
                                         const btTransform& frameInB)
    : btGeneric6DofSpring2Constraint(bodyA, bodyB, frameInA, frameInB, RO_XYZ) {
    setLinearLowerLimit(btVector3(0, 0, 0));
    setLinearUpperLimit(btVector3(0, 0, 0));
    setUserConstraintType(kUserType);
}

void CharacterConstraint::SetLimits(const btVector3& lower, const btVector3& upper, const btVector3& lowerBounce,
                                    const btVector3& upperBounce) {
    m_lower = lower;
    m_upper = upper;
    m_lowerBounce = lowerBounce;
    m_upperBounce = upperBounce;
    m_keptRows = 0;  // other rows now
    // Bullet's own limit state still drives its linear rows and its angle bookkeeping.
    setAngularLowerLimit(lower);
    setAngularUpperLimit(upper);
    PlanRows();
}

void CharacterConstraint::PlanRows() {
    // Every limited axis gets both rows, every step: a row only pushes when this step's motion
    // would carry the body past its limit, and impulses from contacts within the same solve can
    // throw a limb at a limit it was nowhere near when the step began.
    m_rowCount = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (m_lower[axis] > m_upper[axis]) continue;
        m_rows[m_rowCount++] = {axis, false};
        m_rows[m_rowCount++] = {axis, true};
    }
}

void CharacterConstraint::SetHold(btScalar torque) {
    m_holdTorque = btMax(torque, btScalar(0));
    m_keptRows = 0;
    calculateTransforms(m_rbA.getCenterOfMassTransform(), m_rbB.getCenterOfMassTransform());
    m_rest = m_calculatedAxisAngleDiff;
}

void CharacterConstraint::getInfo1(btConstraintInfo1* info) {
    calculateTransforms(m_rbA.getCenterOfMassTransform(), m_rbB.getCenterOfMassTransform());
    int rows = 0;
    for (int i = 0; i < 3; ++i) {
        if (m_linearLimits.m_currentLimit[i] == 4) rows += 2;
        else if (m_linearLimits.m_currentLimit[i] != 0) rows += 1;
    }
    for (int i = 0; i < 3; ++i) testAngularLimitMotor(i);
    info->m_numConstraintRows = rows + m_rowCount + (m_holdTorque > 0 ? 3 : 0);
    info->nub = 0;
}

void CharacterConstraint::getInfo2(btConstraintInfo2* info) {
    const btTransform& transA = m_rbA.getCenterOfMassTransform();
    const btTransform& transB = m_rbB.getCenterOfMassTransform();
    const btVector3& angVelA = m_rbA.getAngularVelocity();
    const btVector3& angVelB = m_rbB.getAngularVelocity();
    m_stepTime = btScalar(1) / info->fps;

    // Angular limits first: they are the rows a ragdoll leans on hardest.
    for (int r = 0; r < m_rowCount; ++r) {
        const LimitRow& row = m_rows[r];
        const btVector3& axis = m_calculatedAxis[row.axis];
        const int s = r * info->rowskip;
        for (int k = 0; k < 3; ++k) {
            info->m_J1angularAxis[s + k] = axis[k];
            info->m_J2angularAxis[s + k] = -axis[k];
        }
        // The row works on the rate of the angle: (wA - wB) . axis.
        const btScalar rate = (angVelA - angVelB).dot(axis);
        const btScalar angle = m_calculatedAxisAngleDiff[row.axis];
        btScalar target;
        if (!row.upper) {
            // rate >= target: close at most the gap this step, or back out of a violation.
            const btScalar gap = angle - m_lower[row.axis];
            target = gap >= 0 ? -gap * info->fps : -gap * info->fps * kViolationErp;
            const btScalar bounce = m_lowerBounce[row.axis];
            if (bounce > 0 && rate < -kBounceSpeed && -rate * m_stepTime > gap) target = btMax(target, -bounce * rate);
            info->m_lowerLimit[s] = 0;
            info->m_upperLimit[s] = SIMD_INFINITY;
        } else {
            // rate <= target.
            const btScalar gap = m_upper[row.axis] - angle;
            target = gap >= 0 ? gap * info->fps : gap * info->fps * kViolationErp;
            const btScalar bounce = m_upperBounce[row.axis];
            if (bounce > 0 && rate > kBounceSpeed && rate * m_stepTime > gap) target = btMin(target, -bounce * rate);
            info->m_lowerLimit[s] = -SIMD_INFINITY;
            info->m_upperLimit[s] = 0;
        }
        info->m_constraintError[s] = target;
        info->cfm[s] = 0;
    }
    // The hold: one row per axis towards the held angle, its impulse bounded by the torque.
    int rows = m_rowCount;
    if (m_holdTorque > 0) {
        for (int a = 0; a < 3; ++a, ++rows) {
            const btVector3& axis = m_calculatedAxis[a];
            const int s = rows * info->rowskip;
            for (int k = 0; k < 3; ++k) {
                info->m_J1angularAxis[s + k] = axis[k];
                info->m_J2angularAxis[s + k] = -axis[k];
            }
            info->m_constraintError[s] = (m_rest[a] - m_calculatedAxisAngleDiff[a]) * info->fps * kHoldErp;
            info->m_lowerLimit[s] = -m_holdTorque / info->fps;
            info->m_upperLimit[s] = m_holdTorque / info->fps;
            info->cfm[s] = 0;
        }
    }
    setLinearLimits(info, rows, transA, transB, m_rbA.getLinearVelocity(), m_rbB.getLinearVelocity(), angVelA,
                    angVelB);
}

void CharacterConstraint::WarmStartRows(btSolverConstraint* rows, int count, btSolverBody& bodyA, btSolverBody& bodyB,
                                        btScalar factor, unsigned step) {
    if (count != m_keptRows || m_keptStep + 1 != step || factor == 0) return;
    for (int i = 0; i < count; ++i) {
        btSolverConstraint& row = rows[i];
        const btScalar impulse = btMin(btMax(m_kept[i] * factor, row.m_lowerLimit), row.m_upperLimit);
        if (impulse == 0) continue;
        row.m_appliedImpulse = impulse;
        ApplyRowImpulse(row, bodyA, bodyB, impulse);
    }
}

void CharacterConstraint::KeepRowImpulses(const btSolverConstraint* rows, int count, unsigned step) {
    m_keptStep = step;
    m_keptRows = count <= kMaxRows ? count : 0;
    for (int i = 0; i < m_keptRows; ++i) m_kept[i] = rows[i].m_appliedImpulse;
}

}  // namespace engine
