/*
 * Implements the heavier maths behind the header's inline helpers: gradient noise, rotations and
 * the model matrix. Angles come in and go out in degrees and are turned into radians only around
 * the trigonometric calls. Much of the branching guards degenerate input, such as zero-length
 * vectors, parallel axes and opposite directions, where the general formula would divide by zero
 * or lose its axis.
 */
#include "engine/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
// Slope and curvature are both zero at 0 and 1, so neighbouring noise cells join without a visible
// seam; Fade(0.5) is 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

// A fixed permutation (Ken Perlin's reference table) so that noise is the same on every run.
const unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The low two bits of the hash pick one of four diagonal gradients, and the result is its dot
// product with the offset (x, y).
float Grad(int hash, float x, float y) {
    switch (hash & 3) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        default: return -x - y;
    }
}
// The mask wraps any index into the table, negatives included (-1 becomes 255), so the noise
// repeats every 256 units on each axis.
int P(int i) { return kPerm[i & 255]; }
}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float xf = x - std::floor(x), yf = y - std::floor(y);
    float u = Fade(xf), v = Fade(yf);
    // Hashes of the cell's four corners: the first letter is the x side, the second the y side.
    // Neighbouring cells compute the same hash for a shared corner, which keeps the noise
    // continuous.
    int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1), ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
    float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
    float x2 = LerpUnclamped(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
    // Moves the signed sum to the 0 to 1 range. At whole-number coordinates the blended gradients
    // give 0, so the result there is 0.5.
    return Clamp01((LerpUnclamped(x1, x2, v) + 1.f) * 0.5f);
}

Quaternion Quat::AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * Mathf::Deg2Rad, Vec::Normalized(axis));
}

Quaternion Quat::Euler(const Vector3& d) {
    Quaternion qx = AngleAxis(d.x, {1, 0, 0});
    Quaternion qy = AngleAxis(d.y, {0, 1, 0});
    Quaternion qz = AngleAxis(d.z, {0, 0, 1});
    // A quaternion product acts from right to left, so z is applied first; ToEuler relies on this
    // same order.
    return qy * qx * qz;
}

Vector3 Quat::ToEuler(const Quaternion& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; R = Ry * Rx * Rz.
    float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1], m00 = m[0][0], m20 = m[0][2];
    // m12 is minus the sine of x. Rounding can push it just past 1, where asin would give NaN.
    float sx = Mathf::Clamp(-m12, -1.f, 1.f);
    float x = std::asin(sx), y, z;
    // Both atan2 arguments share the factor cos x, which cancels unless x is near 90 degrees
    // either way. As asin stays within 90 degrees, Euler(100, 0, 0) comes back as (80, 180, 180),
    // the same rotation.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {  // gimbal lock: fold the roll into the yaw
        y = std::atan2(-m20, m00);
        z = 0.f;
    }
    auto norm = [](float r) {
        float d = Mathf::NormalizeAngle(r * Mathf::Rad2Deg);
        // Snap rounding noise so a whole turn reads as 0, never 359.9999.
        if (360.f - d < 1e-4f) d = 0.f;
        return d;
    };
    return {norm(x), norm(y), norm(z)};
}

Quaternion Quat::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 z = Vec::Normalized(forward);
    if (glm::length(z) == 0.f) return Identity();
    Vector3 x = glm::cross(up, z);
    // With up parallel to forward the cross product vanishes, so another axis is used, chosen not
    // to be near-parallel to z.
    if (glm::length(x) < 1e-6f) x = glm::cross(std::fabs(z.y) < 0.9f ? Vec::Up() : Vec::Right(), z);
    x = glm::normalize(x);
    Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Quat::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Mathf::Clamp01(t));
}

float Quat::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // Angles below roughly 0.16 degrees read as exactly 0, which RotateTowards takes as having
    // arrived.
    return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(std::min(d, 1.f)) * Mathf::Rad2Deg;
}

Quaternion Quat::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    // The step becomes a fraction of the remaining angle: 30 of 90 degrees gives t = 1/3, and the
    // cap at 1 prevents overshoot.
    return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

Vector3 Vec::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    // A vector of almost no length has no direction to turn, so the blend is linear.
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    Vector3 da = a / la, db = b / lb;
    float cosang = std::clamp(glm::dot(da, db), -1.f, 1.f);
    float ang = std::acos(cosang);
    Vector3 dir;
    // Near 0 and near a half turn, sin(ang) is too small to divide by, so both cases are handled
    // apart.
    if (ang < 1e-5f) {
        dir = da;
    } else if (ang > Mathf::PI - 1e-4f) {
        // Opposite directions: turn about any axis perpendicular to a.
        Vector3 axis = glm::cross(da, std::fabs(da.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0});
        dir = glm::angleAxis(ang * t, glm::normalize(axis)) * da;
    } else {
        float s = std::sin(ang);
        // From (2, 0, 0) to (0, 0, 4) at t = 0.5 both weights are about 0.707 and the length is 3,
        // giving about (2.12, 0, 2.12).
        dir = da * (std::sin((1 - t) * ang) / s) + db * (std::sin(t * ang) / s);
    }
    return dir * Mathf::LerpUnclamped(la, lb, t);
}

float Vec::Angle(const Vector3& a, const Vector3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0.f;
    // The clamp keeps rounding from taking acos out of its domain.
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * Mathf::Rad2Deg;
}

// Scaling the rotation's columns makes a point scale first, then rotate, then move; r must be a
// unit quaternion.
Matrix4 TRS(const Vector3& p, const Quaternion& r, const Vector3& s) {
    Matrix4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(p, 1.f);
    return m;
}

}  // namespace engine
