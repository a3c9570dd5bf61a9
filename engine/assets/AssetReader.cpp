/*
 * Checks JSON values and converts them to C++ ones, throwing an AssetError that names the file,
 * the JSON path and the mismatch. The Read template in the header picks the function for a
 * member's type: fixed shapes go to the ReadBuiltin overloads, while numbers and enums use
 * ReadInteger, ReadUnsigned64, ReadNumber and EnumExpectation. Bad input ends in Fail, which does
 * not return, so code after a check may rely on it. A target is assigned only after its checks
 * pass, so a refused value leaves the member as it was.
 */
#include "engine/assets/AssetReader.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

std::string CppTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'd buffer, or null on failure, and then the raw name is used.
    // free accepts null, so one call covers both cases.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    // Each erase shortens the text, so the inner loop ends. "engine::(anonymous namespace)::Foo"
    // comes out as "Foo".
    for (std::string noise : {"(anonymous namespace)::", "engine::"})
        for (size_t at; (at = out.find(noise)) != std::string::npos;) out.erase(at, noise.size());
    return out;
}

namespace {

// What a JSON value is, in a few words, for "expected X, got Y".
std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            return "the string \"" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "\"";
        }
        case Json::value_t::array:
            return j.empty() ? "an empty array" : "an array of " + std::to_string(j.size());
        case Json::value_t::object: return "an object";
        case Json::value_t::discarded: return "nothing";
        default: return j.dump();  // numbers as written
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA"; false when the text is neither.
bool ParseHexColor(const std::string& s, Color& out) {
    // Both allowed lengths are odd, so the digits after '#' form whole pairs and s[i + 1] stays in
    // range below.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha keeps this 1 when only six digits are given: "#FF8000" becomes 1, 128 / 255 (about
    // 0.502), 0 and alpha 1.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace

void AssetReader::Fail(const std::string& path, std::string_view expected, const Json& got) const {
    throw AssetError(_file + ": " + path + ": expected " + std::string(expected) + ", got " + Describe(got));
}

void AssetReader::Fail(const std::string& path, std::string_view message) const {
    throw AssetError(_file + ": " + path + ": " + std::string(message));
}

void AssetReader::Warn(const std::string& path, std::string_view message) const {
    Log::Warning(_file + ": " + path + ": " + std::string(message));
}

std::string AssetReader::EnumExpectation(const std::vector<std::string>& names, const std::type_info& type) const {
    // Read accepts text for an enum only when names are registered, so without them a number is
    // the one thing to ask for.
    if (names.empty()) return "a number (" + CppTypeName(type) + " has no names registered)";
    std::string list;
    for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
    return "one of " + list + " (or its number)";
}

long long AssetReader::ReadInteger(const Json& j, const std::string& path, long long lo, long long hi) {
    std::string wanted = "an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    // nlohmann stores a non-negative integer as unsigned, and is_number_integer is true for it
    // too. Testing unsigned first keeps a value above the long long range from turning negative in
    // the conversion. This branch compares with hi alone, so callers must pass lo <= 0 <= hi, as
    // the limits of an integer type do: 300 for a uint8_t fails against hi = 255.
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(hi)) Fail(path, wanted, j);
        return static_cast<long long>(u);
    }
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        if (v < lo || v > hi) Fail(path, wanted, j);
        return v;
    }
    if (j.is_number_float()) {
        // Some tools write every number with a decimal point; 3.0 is still an integer.
        double d = j.get<double>();
        if (d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) Fail(path, wanted, j);
        return static_cast<long long>(d);
    }
    Fail(path, "an integer", j);
}

unsigned long long AssetReader::ReadUnsigned64(const Json& j, const std::string& path) {
    // Returned directly because ReadInteger stops at the long long maximum. What remains is a
    // negative integer, which fails against the lower bound of 0, a float or a non-number.
    if (j.is_number_unsigned()) return j.get<unsigned long long>();
    return static_cast<unsigned long long>(ReadInteger(j, path, 0, std::numeric_limits<long long>::max()));
}

double AssetReader::ReadNumber(const Json& j, const std::string& path) {
    // The range is left to the caller: Read compares the double with the limits of the member's
    // type before narrowing, so 1e300 is refused for a float.
    if (!j.is_number()) Fail(path, "a number", j);
    return j.get<double>();
}

void AssetReader::ReadBuiltin(const Json& j, bool& out, const std::string& path) {
    if (!j.is_boolean()) Fail(path, "true or false", j);
    out = j.get<bool>();
}

void AssetReader::ReadBuiltin(const Json& j, std::string& out, const std::string& path) {
    if (!j.is_string()) Fail(path, "a string", j);
    out = j.get<std::string>();
}

namespace {
// Reads an array of exactly `n` numbers into `out`; false when the shape is wrong.
bool NumberArray(const Json& j, size_t n, float* out) {
    // A wrong length returns before anything is written. A non-number further on leaves the
    // earlier elements already stored, so callers pass a scratch array and not the real target.
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}
}  // namespace

void AssetReader::ReadBuiltin(const Json& j, Vector2& out, const std::string& path) {
    float v[2];
    if (!NumberArray(j, 2, v)) Fail(path, "an array of 2 numbers [x, y]", j);
    out = Vector2(v[0], v[1]);
}

void AssetReader::ReadBuiltin(const Json& j, Vector3& out, const std::string& path) {
    float v[3];
    if (!NumberArray(j, 3, v)) Fail(path, "an array of 3 numbers [x, y, z]", j);
    out = Vector3(v[0], v[1], v[2]);
}

void AssetReader::ReadBuiltin(const Json& j, Vector4& out, const std::string& path) {
    float v[4];
    if (!NumberArray(j, 4, v)) Fail(path, "an array of 4 numbers [x, y, z, w]", j);
    out = Vector4(v[0], v[1], v[2], v[3]);
}

void AssetReader::ReadBuiltin(const Json& j, Quaternion& out, const std::string& path) {
    float v[3];
    // Three angles are the one accepted form; an array of four quaternion components fails here.
    if (!NumberArray(j, 3, v)) Fail(path, "Euler angles in degrees [x, y, z]", j);
    out = Quat::Euler(Vector3(v[0], v[1], v[2]));
}

void AssetReader::ReadBuiltin(const Json& j, Color& out, const std::string& path) {
    static constexpr const char* kWanted = "a colour: [r, g, b] or [r, g, b, a] from 0 to 1, \"#RRGGBB\" or \"#RRGGBBAA\"";
    if (j.is_string()) {
        if (!ParseHexColor(j.get_ref<const std::string&>(), out)) Fail(path, kWanted, j);
        return;
    }
    float c[4] = {0, 0, 0, 1};
    // The two attempts can share c: a four-element array fails the first on its size, before any
    // write, and a three-element one leaves c[3] at the opaque default of 1.
    if (!NumberArray(j, 3, c) && !NumberArray(j, 4, c)) Fail(path, kWanted, j);
    // A 0-255 colour pasted from a paint program would otherwise read as plain white.
    for (float v : c)
        if (v < 0.f || v > 1.f) Fail(path, kWanted, j);
    out = Color(c[0], c[1], c[2], c[3]);
}

void AssetReader::ReadBuiltin(const Json& j, AnimationCurve& out, const std::string& path) {
    if (!j.is_array()) Fail(path, "an animation curve: an array of keys [time, value, inTangent, outTangent]", j);
    // Keys gather in a local curve, so an error at a later key does not leave the member half
    // replaced.
    AnimationCurve curve;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = path + "[" + std::to_string(i) + "]";
        float k[4];
        if (!NumberArray(j[i], 4, k)) Fail(at, "a key [time, value, inTangent, outTangent]", j[i]);
        // A negative result is taken to mean that the time is already in use. The message names
        // the key by its index, as in "$.curve[2]".
        if (curve.AddKey(Keyframe{k[0], k[1], k[2], k[3]}) < 0)
            Fail(at, "expected keys at distinct times, but a key at " + j[i][0].dump() + " is already there");
    }
    out = std::move(curve);
}

}  // namespace engine
