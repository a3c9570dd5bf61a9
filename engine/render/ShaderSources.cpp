/*
 * Supplies the GLSL ES 3.00 text for meshes, shadows, sky, lines, particles and UI. Stages join by
 * the names of their in and out variables: kMeshVertex writes what kLitFragment reads, while
 * kUnlitFragment needs just vWorld, vUv and vColor, which the mesh, line and particle vertex
 * shaders each write. Attribute locations are fixed in the text and have to agree with the vertex
 * array setup. Uniforms are found by name, so a renamed one yields location -1 and its value is
 * silently dropped. The sky triangle sits at depth 1, so over depth cleared to 1 its test must
 * accept equal values.
 */
#include "engine/render/ShaderSources.h"

namespace engine::shaders {

// The model matrix comes per instance as three rows, so each world coordinate is one dot product
// and a row's fourth number is the translation: row (1, 0, 0, 5) takes x = 2 to 7. Normals have
// their own 3x3 rows, because uneven scale would tilt them off the surface if they used the
// model's; they leave here at any length and kLitFragment normalises them per pixel. uUvTransform
// holds scale in xy and offset in zw, so uv 0.5 with scale 2 and offset 0.25 becomes 1.25. The
// #version directive must stay on the literal's first line, or the shader does not compile as ES
// 3.00.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iExtra;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vExtra;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vWorld = vec3(dot(iModel0, p), dot(iModel1, p), dot(iModel2, p));
    vNormal = vec3(dot(iNormal0, aNormal), dot(iNormal1, aNormal), dot(iNormal2, aNormal));
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor * iColor;
    vExtra = iExtra;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// Lambert light over a sky/ground ambient, soft shadows from a 3x3 grid of hardware-filtered
// shadow taps, linear fog. Tuned for saturated colours that stay bright in shadow.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vExtra;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;   // on, strength, step between filter taps, normal bias
uniform vec3 uLightDir;       // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec4 uFog;            // start, end, on
uniform vec3 uFogColor;
layout(location = 0) out vec4 oColor;

float ShadowTerm(vec3 n, float ndl) {
    if (uShadowParams.x < 0.5 || ndl <= 0.0) return 1.0;
    // Push the lookup along the normal (more at grazing light) so surfaces do not shadow
    // themselves.
    float bias = uShadowParams.w * (1.0 + 2.0 * (1.0 - ndl));
    vec4 sp = uShadowMatrix * vec4(vWorld + n * bias, 1.0);
    vec3 s = sp.xyz / sp.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float tap = uShadowParams.z;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            sum += texture(uShadowMap, vec3(s.xy + vec2(float(x), float(y)) * tap, s.z));
        }
    }
    float lit = sum / 9.0;
    // Fade out at the edge of the shadowed region instead of cutting off.
    vec2 edge = min(s.xy, 1.0 - s.xy);
    float fade = clamp(min(edge.x, edge.y) * 20.0, 0.0, 1.0);
    return mix(1.0, lit, fade);
}

void main() {
    vec4 albedo = texture(uTexture, vUv) * vColor;
    vec3 n;
    if (vExtra.w > 0.5) {
        n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
        if (dot(n, uCameraPos - vWorld) < 0.0) n = -n;
    } else {
        n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
    }
    float ndl = dot(n, uLightDir);
    float shadow = mix(1.0, ShadowTerm(n, ndl), uShadowParams.y);
    float diffuse = max(ndl, 0.0) * shadow;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    // A faint rim towards the viewer rounds shapes off against the background.
    vec3 toEye = normalize(uCameraPos - vWorld);
    float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0) * 0.18;
    vec3 color = albedo.rgb * (ambient + uLightColor * diffuse + rim) + vExtra.rgb;
    if (uFog.z > 0.5) {
        float depth = dot(vWorld - uCameraPos, uCameraForward);
        float f = clamp((depth - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    oColor = vec4(color, albedo.a);
}
)";

// Fog depth is measured along uCameraForward, not as straight distance, so a wall facing the
// camera fogs evenly out to the screen's edges; this needs a forward vector of unit length. With
// start 30 and end 120, depth 75 gives f = 0.5: a blended surface becomes half fog colour, an
// additive one keeps half its light. The 1e-4 floor avoids dividing by zero when start and end are
// equal. The formula matches kLitFragment's, so change both together or lit and unlit surfaces at
// the same depth will fog differently. Alpha passes through unchanged, leaving transparency to the
// blend state.
const char* const kUnlitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec4 uFog;            // start, end, on, additive
uniform vec3 uFogColor;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (uFog.z > 0.5) {
        float depth = dot(vWorld - uCameraPos, uCameraForward);
        float f = clamp((depth - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        // Added light fades out in fog rather than turning into fog colour.
        c.rgb = uFog.w > 0.5 ? c.rgb * (1.0 - f) : mix(c.rgb, uFogColor, f);
    }
    oColor = c;
}
)";

// Uses kMeshVertex's locations for the position (0) and the model rows (4 to 6) and the same row
// arithmetic, so a caster lands at the same world position in both passes; a change to one
// transform has to be made in the other or shadows detach from their meshes. Here uViewProj must
// be the light's matrix. kLitFragment reads the map with coordinates from 0 to 1, so its
// uShadowMatrix has to be this matrix followed by a remap from clip range: -1 becomes 0, 0 becomes
// 0.5 and 1 becomes 1, for depth as well as x and y.
const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
uniform mat4 uViewProj;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = uViewProj * vec4(dot(iModel0, p), dot(iModel1, p), dot(iModel2, p), 1.0);
}
)";

const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle over the whole screen at the far plane; drawn after the opaque pass so only
// the pixels nothing covers pay for it. Each corner carries its view direction (the far plane
// is flat, so interpolating those is exact).
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
out vec2 vScreen;
out vec3 vDirection;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vScreen = p * 0.5 + 0.5;
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vDirection = far.xyz / far.w - uCameraPos;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Two ways to spread the gradient: by the view direction's elevation (the horizon colour sits
// on the real horizon, where fog of the same colour meets it seamlessly, and the sky turns
// with the camera), or over the screen's height (bottom to top, whatever the camera does).
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vScreen;
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec4 uShape;          // horizon height (screen mode), three stops, screen mode, exponent
uniform vec4 uStars;          // colour, visibility
uniform vec4 uStarGrid;       // offset (pixels) of the star field as the camera turns; viewport height
layout(location = 0) out vec4 oColor;

float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

void main() {
    vec3 c;
    if (uShape.z > 0.5) {
        float t = clamp(vScreen.y, 0.0, 1.0);
        if (uShape.y > 0.5) {
            float h = clamp(uShape.x, 0.001, 0.999);
            c = t > h ? mix(uHorizon, uTop, smoothstep(h, 1.0, t)) : mix(uBottom, uHorizon, smoothstep(0.0, h, t));
        } else {
            c = mix(uBottom, uTop, t);
        }
    } else {
        float e = normalize(vDirection).y;
        float k = max(uShape.w, 0.01);
        c = e >= 0.0 ? mix(uHorizon, uTop, pow(e, k)) : mix(uHorizon, uBottom, pow(-e, k));
    }
    if (uStars.a > 0.003) {
        // Stars on a grid sized by the screen's height, so they look alike at any resolution.
        vec2 g = (gl_FragCoord.xy + uStarGrid.xy) / uStarGrid.w * 36.0;
        vec2 cell = floor(g);
        vec2 f = fract(g);
        float present = step(0.72, Hash(cell));
        vec2 centre = vec2(Hash(cell + 1.7), Hash(cell + 5.3)) * 0.6 + 0.2;
        float size = 0.04 + 0.07 * Hash(cell + 9.1);
        float pixel = 36.0 / uStarGrid.w;
        float glow = 1.0 - smoothstep(size - pixel, size + pixel, length(f - centre));
        float brightness = present * glow * (0.45 + 0.55 * Hash(cell + 3.3));
        c = mix(c, uStars.rgb, clamp(brightness * uStars.a, 0.0, 1.0));
    }
    oColor = vec4(c, 1.0);
}
)";

// Positions are already in world space: there is no model matrix, and vWorld is simply aPosition,
// which the fog in kUnlitFragment relies on. Nothing here widens the line or turns it to the
// camera, so the vertices must arrive as finished strips built for the current view. There is no
// tint uniform either, so a material colour has to be multiplied into aColor beforehand.
// LineVertex stores that colour as bytes, which must be fed as normalised attributes so that 255
// reads as 1. Texture repeats come from the uv: a v or u running from 0 to 3 with scale 2 repeats
// six times.
const char* const kLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Camera-facing quads, one instance a particle: centre and size, colour, rotation.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 4) in vec4 iCentreSize;
layout(location = 5) in vec4 iColor;
layout(location = 6) in float iRotation;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec4 uUvTransform;
uniform vec4 uTint;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    float c = cos(iRotation), s = sin(iRotation);
    vec2 r = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c) * iCentreSize.w;
    vWorld = iCentreSize.xyz + uCameraRight * r.x + uCameraUp * r.y;
    vUv = (aCorner + 0.5) * uUvTransform.xy + uUvTransform.zw;
    vColor = iColor * uTint;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// Shape, mode and fill are flat, so a quad's corners must all carry the same values. Mode bytes
// must be fed unnormalised: 3 arrives as 3.0 and the fragment shader's int(x + 0.5) restores 3,
// whereas normalised it would round to 0. Colour bytes do need normalising. aLocal interpolates
// across the quad and drives corners and fill: with half width 50, local x = -25 gives -25 / 100 +
// 0.5 = 0.25. A soft edge fades on both sides of the outline, so the quad has to extend past the
// half size, with aLocal growing to match, or the outer fade is cut off.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aMode;
layout(location = 6) in float aFill;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec4 vMode;
flat out float vFill;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vMode = aMode;
    vFill = aFill;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Modes: 0 image (texture x colour), 1 text (signed-distance glyph atlas), 2 shape (colour
// only, so panels never break a batch). Images and shapes may have rounded corners, a soft
// edge and a fill (horizontal, vertical, radial 90/180/360).
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;   // half width, half height, corner radius, softness (text: threshold, softness)
flat in vec4 vMode;    // mode, fill method, fill origin, clockwise
flat in float vFill;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
layout(location = 0) out vec4 oColor;

const float PI = 3.14159265;

float RoundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Signed angle from a to b, counter-clockwise positive.
float AngleBetween(vec2 a, vec2 b) {
    return atan(a.x * b.y - a.y * b.x, dot(a, b));
}

float RadialFill(vec2 uv, int method, int origin, bool clockwise, float amount) {
    vec2 centre;
    vec2 start;      // the direction the sweep starts from, clockwise
    vec2 startCcw;   // and counter-clockwise
    float sweep;
    vec2 d;
    if (method == 3) {          // radial 90 from a corner
        sweep = 0.5 * PI;
        if (origin == 0) { centre = vec2(0.0, 0.0); start = vec2(0.0, 1.0); startCcw = vec2(1.0, 0.0); }
        else if (origin == 1) { centre = vec2(0.0, 1.0); start = vec2(1.0, 0.0); startCcw = vec2(0.0, -1.0); }
        else if (origin == 2) { centre = vec2(1.0, 1.0); start = vec2(0.0, -1.0); startCcw = vec2(-1.0, 0.0); }
        else { centre = vec2(1.0, 0.0); start = vec2(-1.0, 0.0); startCcw = vec2(0.0, 1.0); }
        d = uv - centre;
    } else if (method == 4) {   // radial 180 from the middle of an edge
        sweep = PI;
        vec2 inward;
        if (origin == 0) { centre = vec2(0.5, 0.0); inward = vec2(0.0, 1.0); }
        else if (origin == 1) { centre = vec2(0.0, 0.5); inward = vec2(1.0, 0.0); }
        else if (origin == 2) { centre = vec2(0.5, 1.0); inward = vec2(0.0, -1.0); }
        else { centre = vec2(1.0, 0.5); inward = vec2(-1.0, 0.0); }
        start = vec2(-inward.y, inward.x);
        startCcw = vec2(inward.y, -inward.x);
        d = (uv - centre) * vShape.xy;  // in the element's own units, so angles are true for any shape
    } else {                    // radial 360 around the centre
        sweep = 2.0 * PI;
        centre = vec2(0.5);
        if (origin == 0) start = vec2(0.0, -1.0);
        else if (origin == 1) start = vec2(1.0, 0.0);
        else if (origin == 2) start = vec2(0.0, 1.0);
        else start = vec2(-1.0, 0.0);
        startCcw = start;
        d = uv - centre;
    }
    float a = clockwise ? -AngleBetween(start, d) : AngleBetween(startCcw, d);
    a = mod(a + 2.0 * PI, 2.0 * PI);
    if (a > sweep + 0.5 * (2.0 * PI - sweep)) a -= 2.0 * PI;  // just behind the start edge
    float limit = amount * sweep;
    float w = min(fwidth(a), 0.05);
    return clamp((limit - a) / max(w, 1e-4) + 0.5, 0.0, 1.0);
}

float Fill(vec2 uv) {
    int method = int(vMode.y + 0.5);
    if (method == 0) return 1.0;
    float amount = vFill;
    if (amount <= 0.0) return 0.0;
    if (amount >= 1.0) return 1.0;
    int origin = int(vMode.z + 0.5);
    if (method == 1 || method == 2) {   // horizontal, vertical
        float t = method == 1 ? uv.x : uv.y;
        if (origin == 1) t = 1.0 - t;
        float w = max(fwidth(t), 1e-5);
        return clamp((amount - t) / w + 0.5, 0.0, 1.0);
    }
    return RadialFill(uv, method, origin, vMode.w > 0.5, amount);
}

void main() {
    vec4 c = vColor;
    int mode = int(vMode.x + 0.5);
    if (mode == 1) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.75, 1e-4) + vShape.y;
        c.a *= smoothstep(vShape.x - w, vShape.x + w, d);
    } else {
        if (mode == 0) c *= texture(uTexture, vUv);
        vec2 halfSize = vShape.xy;
        float r = min(vShape.z, min(halfSize.x, halfSize.y));
        if (r > 0.0 || vShape.w > 0.0) {
            float dist = RoundedBox(vLocal, halfSize, r);
            float edge = 0.5 * max(fwidth(dist), 1e-4) + vShape.w;
            c.a *= 1.0 - smoothstep(-edge, edge, dist);
        }
        if (vMode.y > 0.5) c.a *= Fill(vLocal / max(2.0 * halfSize, vec2(1e-5)) + 0.5);
    }
    if (c.a <= 0.0) discard;
    oColor = c;
}
)";

}  // namespace engine::shaders
