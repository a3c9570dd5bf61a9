#pragma once
// AssetReader: fills C++ objects from JSON through their `Fields(v)` lists, checking the type
// of every value given. A field left out keeps its default; a key that names no field is a
// warning (a typo in a tuning file must be visible); anything else wrong is an AssetError
// naming the file, the JSON path and what was expected.
//
// Values it reads: bool, integers (range-checked), float, double, std::string, enums (by name
// from an EnumNames table, or by number), Vector2/3/4 ([x, y, ...]), Quaternion (Euler degrees
// [x, y, z]), Color ([r, g, b], [r, g, b, a], "#RRGGBB", "#RRGGBBAA"), AnimationCurve
// ([[t, v, in, out], ...]), std::vector, std::optional (null = none), structs with Fields,
// polymorphic values (std::shared_ptr / std::unique_ptr to a base with PolyTypes) and
// AssetRef. Other types can join by declaring, next to the type,
//   void ReadAssetValue(AssetReader&, const Json&, T&, const std::string& path);
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"

namespace engine {

using Json = nlohmann::json;
class AssetReader;
class FieldVisitor;

// The C++ name of a type, for messages ("FuelBarParameters").
std::string CppTypeName(const std::type_info& type);
// The "$type" an asset class is registered under, else its C++ name.
std::string AssetTypeName(const std::type_info& type);
// Loads a referenced asset (Resources::Load), kept out of line so this header stays light.
Asset* LoadReferencedAsset(std::string_view path);

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };

// Names of an enum's values, for reading them as text. Registered once at start-up:
//   EnumNames<ControlType>::Register({{"Taps", ControlType::Taps}, {"LeftRigthSwipe", ...}});
template <class E>
class EnumNames {
    static_assert(std::is_enum_v<E>);

public:
    static void Register(std::initializer_list<std::pair<const char*, E>> names) {
        auto& t = Table();
        t.clear();
        for (auto& [name, value] : names) t.emplace_back(name, value);
    }
    static bool Registered() { return !Table().empty(); }
    static const std::vector<std::pair<std::string, E>>& All() { return Table(); }
    static std::optional<E> Parse(std::string_view name) {
        for (auto& [n, v] : Table())
            if (n == name) return v;
        return std::nullopt;
    }
    static const std::string* NameOf(E value) {
        for (auto& [n, v] : Table())
            if (v == value) return &n;
        return nullptr;
    }

private:
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> table;
        return table;
    }
};

// The classes a polymorphic value of type Base may hold, by "$type" name:
//   PolyTypes<MinigameCommand>::Register<WaitCommand>("WaitCommand");
// A derived class's Fields lists its base's fields too (call Base::Fields(v) first).
template <class Base>
class PolyTypes {
public:
    using Maker = std::function<std::unique_ptr<Base>(AssetReader&, const Json&, const std::string& path)>;

    template <class Derived>
    static void Register(std::string name);

    // Reads a JSON object whose "$type" names a registered class.
    static std::unique_ptr<Base> Read(AssetReader& reader, const Json& j, const std::string& path);

    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& e : Table()) out.push_back(e.name);
        return out;
    }
    // The name a value's class is registered under, or null.
    static const std::string* NameOf(const Base& value) {
        for (auto& e : Table())
            if (e.type == std::type_index(typeid(value))) return &e.name;
        return nullptr;
    }

private:
    struct Entry {
        std::string name;
        std::type_index type;
        Maker make;
    };
    static std::vector<Entry>& Table() {
        static std::vector<Entry> table;
        return table;
    }
};

namespace asset_detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct PolyPointer : std::false_type {};
template <class T> struct PolyPointer<std::shared_ptr<T>> : std::true_type { using Base = T; };
template <class T, class D> struct PolyPointer<std::unique_ptr<T, D>> : std::true_type { using Base = T; };
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Target = T; };
template <class T> inline constexpr bool kAlways = false;
template <class T, class... U> inline constexpr bool kOneOf = (std::is_same_v<T, U> || ...);
}  // namespace asset_detail

class AssetReader {
public:
    explicit AssetReader(std::string file) : _file(std::move(file)) {}
    const std::string& File() const { return _file; }

    // Reads `j` into `out`; `path` is the JSON path of `j`, for messages.
    template <class T>
    void Read(const Json& j, T& out, const std::string& path);

    // Reads a JSON object through `obj.Fields`. `ownsTypeKey`: the object carries its class in
    // "$type" (an asset's root, a polymorphic value), so that key is not an unknown field.
    template <class T>
    void ReadObject(const Json& j, T& obj, const std::string& path, std::string_view className, bool ownsTypeKey);

    // "<file>: <path>: expected <expected>, got <what j is>".
    [[noreturn]] void Fail(const std::string& path, std::string_view expected, const Json& got) const;
    // "<file>: <path>: <message>".
    [[noreturn]] void Fail(const std::string& path, std::string_view message) const;
    void Warn(const std::string& path, std::string_view message) const;

    // The fixed-shape values, out of line.
    void ReadBuiltin(const Json& j, bool& out, const std::string& path);
    void ReadBuiltin(const Json& j, std::string& out, const std::string& path);
    void ReadBuiltin(const Json& j, Vector2& out, const std::string& path);
    void ReadBuiltin(const Json& j, Vector3& out, const std::string& path);
    void ReadBuiltin(const Json& j, Vector4& out, const std::string& path);
    void ReadBuiltin(const Json& j, Quaternion& out, const std::string& path);
    void ReadBuiltin(const Json& j, Color& out, const std::string& path);
    void ReadBuiltin(const Json& j, AnimationCurve& out, const std::string& path);
    // An integer within [lo, hi] (a float with no fraction counts).
    long long ReadInteger(const Json& j, const std::string& path, long long lo, long long hi);
    // A uint64_t, whose upper half is beyond ReadInteger's range.
    unsigned long long ReadUnsigned64(const Json& j, const std::string& path);
    double ReadNumber(const Json& j, const std::string& path);
    std::string EnumExpectation(const std::vector<std::string>& names, const std::type_info& type) const;

private:
    std::string _file;
};

// Handed to `Fields(v)`: each `v("name", member)` reads that key, if present, into the member.
class FieldVisitor {
public:
    FieldVisitor(AssetReader& reader, const Json& object, const std::string& path)
        : _reader(reader), _object(object), _path(path) {}

    template <class M>
    void operator()(std::string_view name, M& member) {
        _names.push_back(name);
        auto it = _object.find(name);
        if (it != _object.end()) _reader.Read(*it, member, _path + "." + std::string(name));
    }
    bool Listed(std::string_view name) const {
        for (auto n : _names)
            if (n == name) return true;
        return false;
    }

private:
    AssetReader& _reader;
    const Json& _object;
    const std::string& _path;
    std::vector<std::string_view> _names;
};

template <class T>
void AssetReader::ReadObject(const Json& j, T& obj, const std::string& path, std::string_view className,
                             bool ownsTypeKey) {
    if (!j.is_object()) Fail(path, "an object (" + std::string(className) + ")", j);
    FieldVisitor visitor(*this, j, path);
    obj.Fields(visitor);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (ownsTypeKey && it.key() == "$type") continue;
        if (!visitor.Listed(it.key()))
            Warn(path + "." + it.key(), "unknown field of " + std::string(className) + ", ignored");
    }
}

template <class T>
void AssetReader::Read(const Json& j, T& out, const std::string& path) {
    using namespace asset_detail;
    if constexpr (kOneOf<T, bool, std::string, Vector2, Vector3, Vector4, Quaternion, Color, AnimationCurve>) {
        ReadBuiltin(j, out, path);
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        std::vector<std::string> names;
        for (auto& [n, v] : EnumNames<T>::All()) names.push_back(n);
        if (j.is_string() && EnumNames<T>::Registered()) {
            auto v = EnumNames<T>::Parse(j.template get_ref<const std::string&>());
            if (!v) Fail(path, EnumExpectation(names, typeid(T)), j);
            out = *v;
        } else if (j.is_number()) {
            U u{};
            Read(j, u, path);
            if (EnumNames<T>::Registered() && !EnumNames<T>::NameOf(static_cast<T>(u)))
                Fail(path, EnumExpectation(names, typeid(T)), j);
            out = static_cast<T>(u);
        } else {
            Fail(path, EnumExpectation(names, typeid(T)), j);
        }
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 8) {
        out = static_cast<T>(ReadUnsigned64(j, path));
    } else if constexpr (std::is_integral_v<T>) {
        out = static_cast<T>(ReadInteger(j, path, static_cast<long long>(std::numeric_limits<T>::min()),
                                         static_cast<long long>(std::numeric_limits<T>::max())));
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = ReadNumber(j, path);
        if (d > static_cast<double>(std::numeric_limits<T>::max()) ||
            d < -static_cast<double>(std::numeric_limits<T>::max()))
            Fail(path, "a number within the range of a " + CppTypeName(typeid(T)), j);
        out = static_cast<T>(d);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) Fail(path, "an array", j);
        T list;
        list.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            typename T::value_type element{};
            Read(j[i], element, path + "[" + std::to_string(i) + "]");
            list.push_back(std::move(element));
        }
        out = std::move(list);
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type value = out ? *out : typename T::value_type{};
            Read(j, value, path);
            out = std::move(value);
        }
    } else if constexpr (PolyPointer<T>::value) {
        if (j.is_null()) out = nullptr;
        else out = PolyTypes<typename PolyPointer<T>::Base>::Read(*this, j, path);
    } else if constexpr (IsAssetRef<T>::value) {
        using Target = typename IsAssetRef<T>::Target;
        static_assert(std::is_base_of_v<Asset, Target>, "AssetRef<T> refers to asset classes only");
        std::string wanted = "a path to a " + AssetTypeName(typeid(Target)) + " asset";
        if (j.is_null()) {
            out = T{};
            return;
        }
        if (!j.is_string()) Fail(path, wanted + " such as \"Configs/Name\"", j);
        const std::string& target = j.template get_ref<const std::string&>();
        Asset* asset = nullptr;
        try {
            asset = LoadReferencedAsset(target);
        } catch (const AssetError& e) {
            Fail(path, "cannot load the referenced asset \"" + target + "\": " + e.what());
        }
        if (!asset) Fail(path, "expected " + wanted + ", but there is no asset \"" + target + "\"");
        auto* typed = dynamic_cast<Target*>(asset);
        if (!typed) Fail(path, "expected " + wanted + ", but \"" + target + "\" is a " + asset->TypeName());
        out = T(asset->Path(), typed);
    } else if constexpr (HasFields<T>) {
        ReadObject(j, out, path, CppTypeName(typeid(T)), false);
    } else if constexpr (requires(AssetReader& r) { ReadAssetValue(r, j, out, path); }) {
        ReadAssetValue(*this, j, out, path);
    } else {
        static_assert(kAlways<T>, "no JSON reader for this field type: give it Fields(v) or ReadAssetValue");
    }
}

template <class Base>
template <class Derived>
void PolyTypes<Base>::Register(std::string name) {
    static_assert(std::is_base_of_v<Base, Derived>, "a polymorphic value's class must derive from its base");
    static_assert(std::is_default_constructible_v<Derived>);
    static_assert(HasFields<Derived>, "a polymorphic value's class lists its fields in Fields(v)");
    Maker make = [name](AssetReader& reader, const Json& j, const std::string& path) -> std::unique_ptr<Base> {
        auto value = std::make_unique<Derived>();
        reader.ReadObject(j, *value, path, name, true);
        return value;
    };
    auto& table = Table();
    for (auto& e : table)
        if (e.name == name) {
            e = Entry{std::move(name), std::type_index(typeid(Derived)), std::move(make)};
            return;
        }
    table.push_back(Entry{std::move(name), std::type_index(typeid(Derived)), std::move(make)});
}

template <class Base>
std::unique_ptr<Base> PolyTypes<Base>::Read(AssetReader& reader, const Json& j, const std::string& path) {
    std::string kinds;
    for (auto& e : Table()) kinds += (kinds.empty() ? "" : ", ") + e.name;
    if (kinds.empty()) kinds = "(none registered)";
    std::string wanted = "an object whose \"$type\" is one of " + kinds;
    if (!j.is_object()) reader.Fail(path, wanted, j);
    auto type = j.find("$type");
    if (type == j.end()) reader.Fail(path, "expected " + wanted + ", but it has no \"$type\"");
    if (!type->is_string()) reader.Fail(path + ".$type", "one of " + kinds, *type);
    const std::string& name = type->template get_ref<const std::string&>();
    for (auto& e : Table())
        if (e.name == name) return e.make(reader, j, path);
    reader.Fail(path + ".$type", "one of " + kinds + " (a " + CppTypeName(typeid(Base)) + ")", *type);
}

}  // namespace engine
