/*
 * Loads JSON asset files by path and keeps each asset in a cache that owns it. Load normalizes the
 * path into a key, looks in the cache and otherwise has LoadFile parse the file, create the class
 * named by "$type" and fill it through an AssetReader. A field that refers to another asset comes
 * back into Load through LoadReferencedAsset, so loads nest. The shared State counts that nesting
 * and lists what was cached on the way, so that a failure anywhere removes everything the
 * outermost load added.
 */
#include "engine/assets/Resources.h"

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct State {
    fs::path root;
    std::unordered_map<std::string, std::unique_ptr<Asset>> cache;
    int depth = 0;                   // nesting of loads through asset references
    std::vector<std::string> added;  // paths cached by the load in progress, undone if it fails
};

State& S() {
    static State state;
    return state;
}

// nlohmann keeps the last of two equal keys without a word; a duplicated key in a tuning file
// is as easy to miss as a misspelt one, so the parse callback reports them with their path.
class DuplicateKeyWatch {
public:
    std::vector<std::string> duplicates;  // JSON paths

    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                // ChildPath must run before the push, while the parent frame is still at the back.
                // For {"a": [5, {"x": 1, "x": 2}]} the frames get the paths "$", "$.a" and
                // "$.a[1]", and the second x is reported as "$.a[1].x".
                _frames.push_back({event == E::object_start, ChildPath(), {}, {}, 0});
                break;
            case E::key: {
                Frame& f = _frames.back();
                f.key = parsed.get<std::string>();
                if (!f.keys.insert(f.key).second) duplicates.push_back(f.path + "." + f.key);
                break;
            }
            case E::object_end:
            case E::array_end:
                // Popped first, so that ElementDone advances the index of the enclosing array and
                // not of the container just closed.
                _frames.pop_back();
                ElementDone();
                break;
            case E::value:
                ElementDone();
                break;
        }
        // True tells the parser to keep the value; this callback only observes.
        return true;
    }

private:
    struct Frame {
        bool object;
        std::string path;
        std::string key;
        std::set<std::string> keys;
        size_t index;
    };
    std::vector<Frame> _frames;

    std::string ChildPath() const {
        if (_frames.empty()) return "$";
        const Frame& f = _frames.back();
        return f.object ? f.path + "." + f.key : f.path + "[" + std::to_string(f.index) + "]";
    }
    void ElementDone() {
        if (!_frames.empty() && !_frames.back().object) ++_frames.back().index;
    }
};

// "line 3, column 14" for a byte offset into the text.
std::string Position(const std::string& text, size_t byte) {
    size_t end = std::min(byte, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i + 1 < end; ++i)
        if (text[i] == '\n') ++line, lineStart = i + 1;
    size_t column = end > lineStart ? end - lineStart : 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Json Parse(const std::string& file, const std::string& text) {
    DuplicateKeyWatch watch;
    Json j;
    try {
        // std::ref makes the parser call this very object; a copy would collect the duplicates and
        // they would be lost.
        j = Json::parse(text, std::ref(watch), /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // Keep nlohmann's description ("syntax error while parsing ... - unexpected ','"),
        // without its own prefix and position.
        std::string what = e.what();
        // The search starts at "parse error", so the ": " found is the one after the position. If
        // either is absent, the whole text is kept.
        size_t colon = what.find(": ", what.find("parse error"));
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        throw AssetError(file + ": invalid JSON at " + Position(text, e.byte) + ": " + detail);
    }
    for (auto& path : watch.duplicates)
        Log::Warning(file + ": " + path + ": the field is given twice; the last value is used");
    return j;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) throw AssetError(file.string() + ": cannot be read");
    return text.str();
}

std::string List(const std::vector<std::string>& names) {
    std::string out;
    for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "(none registered)" : out;
}

}  // namespace

Asset* LoadReferencedAsset(std::string_view path) { return Resources::Load(path); }

// Load calls this only for a key that is not cached. emplace does not replace an existing entry,
// so with a key already there the new asset would be destroyed and raw would dangle.
Asset* Resources::LoadFile(const std::string& key, const fs::path& file) {
    State& s = S();
    const std::string name = file.string();
    Json j = Parse(name, ReadText(file));
    std::string kinds = "one of " + List(AssetTypes::Names());
    if (!j.is_object()) throw AssetError(name + ": $: expected an object naming its class in \"$type\"");
    auto type = j.find("$type");
    if (type == j.end()) throw AssetError(name + ": $: no \"$type\"; expected " + kinds);
    if (!type->is_string())
        throw AssetError(name + ": $.$type: expected the name of an asset class (" + kinds + "), got " + type->dump());
    const std::string& typeName = type->get_ref<const std::string&>();
    const AssetTypes::Entry* entry = AssetTypes::Find(typeName);
    if (!entry) throw AssetError(name + ": $.$type: unknown asset class \"" + typeName + "\"; expected " + kinds);

    std::unique_ptr<Asset> asset = entry->create();
    asset->_path = key;
    asset->_typeName = typeName;
    Asset* raw = asset.get();
    // Cached before its fields are read, so assets that refer to each other in a ring resolve
    // to the one object instead of loading without end.
    s.cache.emplace(key, std::move(asset));
    s.added.push_back(key);
    AssetReader reader(name);
    // References inside the fields re-enter Load here. If A refers to B and B back to A, B
    // receives the pointer to A while the rest of A's fields are still unread.
    entry->read(reader, j, *raw);
    return raw;
}

void Resources::SetRoot(const fs::path& root) {
    // Keys are relative to the root, so under another root the same key means another file. The
    // comparison is by spelling: "assets" and "./assets" count as different and empty the cache.
    if (root != S().root) Clear();
    S().root = root;
}

const fs::path& Resources::Root() { return S().root; }

void Resources::Clear() {
    State& s = S();
    // The cache owns the assets, so pointers handed out by Load dangle after this.
    s.cache.clear();
    s.added.clear();
}

// Brings different spellings to one key, so they share one cached asset: "Configs//./Player/"
// becomes "Configs/Player". Letter case is kept as given.
std::string Resources::Normalize(std::string_view path) {
    auto fail = [&](const char* why) -> std::string {
        throw AssetError("asset path \"" + std::string(path) + "\": " + why);
    };
    if (path.empty()) fail("is empty");
    if (path.front() == '/') fail("is absolute; asset paths are relative to the assets root");
    if (path.find('\\') != std::string_view::npos) fail("uses a backslash; asset paths use '/'");
    std::string out;
    size_t start = 0;
    // Equality is allowed so that an empty part after a trailing '/' is still visited; the next
    // start is then past the size and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        // Any ".." is refused, even in "a/../b", which would stay inside the root.
        if (part == "..") fail("leaves the assets root");
        if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + std::string(part);
        start = end + 1;
    }
    if (out.empty()) fail("names no asset");
    if (out.ends_with(".json")) fail("has an extension; asset paths name the asset without \".json\"");
    return out;
}

Asset* Resources::Load(std::string_view path) {
    State& s = S();
    std::string key = Normalize(path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second.get();
    if (s.root.empty()) throw AssetError("asset \"" + key + "\": no assets root is set (Resources::SetRoot)");

    fs::path file = s.root / (key + ".json");
    std::error_code ec;
    auto status = fs::status(file, ec);
    // Null means only that no such file exists; other failures throw. This comes before the ec
    // test because a missing file can set ec too.
    if (status.type() == fs::file_type::not_found) return nullptr;
    if (ec) throw AssetError(file.string() + ": " + ec.message());
    if (status.type() != fs::file_type::regular) throw AssetError(file.string() + ": is not a file");

    // Read before the increment, so it is true only for the call that no other load encloses.
    bool outermost = s.depth == 0;
    ++s.depth;
    try {
        Asset* asset = LoadFile(key, file);
        --s.depth;
        // An inner load leaves its entries listed, since the load around it may still fail. If A
        // loads B and then fails on C, all three are erased, B included, because B may point at A.
        if (outermost) s.added.clear();
        return asset;
    } catch (...) {
        // Nothing of a failed load stays cached: the next attempt reports the same error
        // instead of handing out a half-read asset.
        --s.depth;
        if (outermost) {
            for (auto& k : s.added) s.cache.erase(k);
            s.added.clear();
        }
        throw;
    }
}

}  // namespace engine
