// Data assets: every value kind read from JSON, defaults for what is left out, warnings for
// what is not understood, errors that say where and what, and one shared object per path.
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

enum class Control { Taps = 0, LeftRigthSwipe = 1, UpDownSwipe = 2 };

// The member initialisers double as the defaults for fields a file leaves out. Fields takes the
// visitor as a template parameter, so one list of names serves whatever visitor is passed in.
struct Zone {
    float size = 0.1f;
    Color color = Color::Green();
    template <class V> void Fields(V& v) {
        v("size", size);
        v("color", color);
    }
};

// Starts with two zones rather than none, so the tests can tell a list that was replaced (one zone
// left) from one that was added to (three), and can see the defaults survive when only speed is
// given.
struct Bar {
    float speed = 2.f;
    std::vector<Zone> zones{Zone{}, Zone{0.3f, Color::Red()}};
    template <class V> void Fields(V& v) {
        v("speed", speed);
        v("zones", zones);
    }
};

// Base of the kinds chosen by "$type". The virtual destructor is needed because the unique_ptr
// list in Tuning deletes derived objects through this type, and it also makes the tests'
// dynamic_cast possible. Fields is a template and so can't be virtual.
struct Command {
    virtual ~Command() = default;
    float delay = 0.f;
    template <class V> void Fields(V& v) { v("delay", delay); }
};
struct Wait : Command {
    float seconds = 1.f;
    template <class V> void Fields(V& v) {
        // This Fields hides the base's, so the base must be called by hand; without this line
        // "delay" would not be visited for a Wait.
        Command::Fields(v);
        v("seconds", seconds);
    }
};
// The default text is what a file giving only {"$type": "Say"} must end up with.
struct Say : Command {
    std::string text = "hello";
    template <class V> void Fields(V& v) {
        Command::Fields(v);
        v("text", text);
    }
};

// Refers to its own class through next, which lets two level files point at each other and form a
// cycle.
class Level : public Asset {
public:
    int reward = 10;
    AssetRef<Level> next;
    template <class V> void Fields(V& v) {
        v("reward", reward);
        v("next", next);
    }
};

class Tuning : public Asset {
public:
    bool random = false;
    int frameRate = 60;
    int64_t duration = 20;
    // Unsigned 64-bit, so the full range up to 18446744073709551615 must be read and a negative
    // number refused.
    uint64_t seed = 7;
    float sensitivity = 1.f;
    double precise = 0.5;
    std::string title = "Liftload";
    Control control = Control::Taps;
    Vector2 size{1, 2};
    Vector3 offset{0, 1, 0};
    Vector4 margins{0, 0, 0, 0};
    Quaternion tilt = Quat::Identity();
    Color tint = Color::White();
    std::vector<Color> palette;
    AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    std::vector<int> counts{1, 2, 3};
    // One optional starts empty and the next starts full. Together they separate a field left out,
    // where cap stays 5, from an explicit null, which empties it.
    std::optional<float> limit;
    std::optional<float> cap = 5.f;
    Bar bar;
    // The polymorphic values are held by shared_ptr here and by unique_ptr in the list below, so
    // both kinds of owner are read.
    std::shared_ptr<Command> onStart;
    std::vector<std::unique_ptr<Command>> commands;
    AssetRef<Level> firstLevel;
    std::vector<AssetRef<Level>> levels;
    std::string rocketTemplate = "Rocket";  // templates and clips are plain names

    // A member missing from this list can't be filled from a file, and its name there would be
    // reported as an unknown field. The names must match the JSON exactly, case included.
    template <class V> void Fields(V& v) {
        v("random", random);
        v("frameRate", frameRate);
        v("duration", duration);
        v("seed", seed);
        v("sensitivity", sensitivity);
        v("precise", precise);
        v("title", title);
        v("control", control);
        v("size", size);
        v("offset", offset);
        v("margins", margins);
        v("tilt", tilt);
        v("tint", tint);
        v("palette", palette);
        v("curve", curve);
        v("counts", counts);
        v("limit", limit);
        v("cap", cap);
        v("bar", bar);
        v("onStart", onStart);
        v("commands", commands);
        v("firstLevel", firstLevel);
        v("levels", levels);
        v("rocketTemplate", rocketTemplate);
    }
};

// Gives a test its own empty assets root and leaves no loaded assets for the next one.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test, so when several run in one process these same registrations
        // are repeated and must be harmless the second time.
        AssetTypes::Register<Tuning>("Tuning");
        AssetTypes::Register<Level>("Level");
        // The order matters to the bad-file test, which expects the message to list "Taps,
        // LeftRigthSwipe, UpDownSwipe"; likewise "Wait, Say" for the kinds below.
        EnumNames<Control>::Register(
            {{"Taps", Control::Taps}, {"LeftRigthSwipe", Control::LeftRigthSwipe}, {"UpDownSwipe", Control::UpDownSwipe}});
        PolyTypes<Command>::Register<Wait>("Wait");
        PolyTypes<Command>::Register<Say>("Say");
        // The process id keeps parallel runs of the test program apart, and the test name keeps
        // tests within one process apart.
        _root = fs::temp_directory_path() / ("liftload-assets-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left files under a process id that is now used again.
        fs::remove_all(_root);
        fs::create_directories(_root);
        Resources::SetRoot(_root);
    }
    void TearDown() override {
        // Several tests reuse paths such as "Configs/Tuning", so an asset kept from one test could
        // otherwise be handed to the next.
        Resources::Clear();
        fs::remove_all(_root);
    }
    // Writes `<root>/<path>.json` and returns its full file name, as messages give it.
    std::string Write(const std::string& path, const std::string& json) {
        // The extension is added here because asset paths are given without it.
        fs::path file = _root / (path + ".json");
        fs::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before a load reads it. Writing the same path again replaces the old content.
        std::ofstream(file) << json;
        return file.string();
    }
    fs::path _root;
};

TEST_F(ResourcesTest, ReadsEveryKindOfValue) {
    // Reward 25 differs from the default 10, while L2 leaves it out; the two show that a reference
    // leads to the object read from its own file.
    Write("Levels/L1", R"({"$type": "Level", "reward": 25})");
    Write("Levels/L2", R"({"$type": "Level"})");
    Write("Configs/Tuning", R"({
        "$type": "Tuning",
        // comments are allowed in tuning files
        "random": true, "frameRate": 30, "duration": 9000000000, "seed": 18446744073709551615,
        "sensitivity": 1.5, "precise": 0.125, "title": "Up!", "control": "UpDownSwipe",
        "size": [3, 4], "offset": [1.5, -2, 3], "margins": [1, 2, 3, 4], "tilt": [0, 90, 0],
        "tint": [0.5, 0.25, 1],
        "palette": [[1, 0, 0, 0.5], "#FF8000", "#00ff0080"],
        "curve": [[0, 0, 0, 2], [0.5, 1, 0, 0], [1, 0, -2, 0]],
        "counts": [4, 5], "limit": 2.5, "cap": null,
        "bar": {"speed": 3, "zones": [{"size": 0.4, "color": "#FFFF00"}]},
        "onStart": {"$type": "Say", "text": "go", "delay": 0.5},
        "commands": [{"$type": "Wait", "seconds": 2}, {"$type": "Say"}, null],
        "firstLevel": "Levels/L1", "levels": ["Levels/L1", "Levels/L2"],
        "rocketTemplate": "BigRocket"
    })");
    // Must exist before the load so that it sees the load's warnings. A comment inside the JSON
    // must not cause one either.
    LogCapture log;
    auto* t = Resources::Load<Tuning>("Configs/Tuning");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(t->Path(), "Configs/Tuning");
    EXPECT_EQ(t->TypeName(), "Tuning");
    EXPECT_TRUE(t->random);
    EXPECT_EQ(t->frameRate, 30);
    // Too large for 32 bits, so reading through an int would show.
    EXPECT_EQ(t->duration, 9000000000LL);
    // The largest 64-bit value: it would not survive a trip through a signed integer or a double.
    EXPECT_EQ(t->seed, UINT64_MAX);
    EXPECT_EQ(t->sensitivity, 1.5f);
    EXPECT_EQ(t->precise, 0.125);
    EXPECT_EQ(t->title, "Up!");
    EXPECT_EQ(t->control, Control::UpDownSwipe);
    EXPECT_EQ(t->size, Vector2(3, 4));
    EXPECT_EQ(t->offset, Vector3(1.5f, -2, 3));
    EXPECT_EQ(t->margins, Vector4(1, 2, 3, 4));
    // Three numbers are read as Euler angles. Comparing by angle allows for rounding and for a
    // quaternion and its negative being the same rotation.
    EXPECT_LT(Quat::Angle(t->tilt, Quat::Euler(0, 90, 0)), 1e-3f);
    // Three numbers leave alpha at 1; four set it, as in the first palette entry.
    EXPECT_EQ(t->tint, Color(0.5f, 0.25f, 1, 1));
    ASSERT_EQ(t->palette.size(), 3u);
    EXPECT_EQ(t->palette[0], Color(1, 0, 0, 0.5f));
    // Hex 80 is 128, hence 128/255. The next colour has eight digits, the last pair being alpha,
    // and shows that lower-case digits are read too.
    EXPECT_EQ(t->palette[1], Color(1, 128 / 255.f, 0, 1));
    EXPECT_EQ(t->palette[2], Color(0, 1, 0, 128 / 255.f));
    EXPECT_EQ(t->curve, (AnimationCurve{{0, 0, 0, 2}, {0.5f, 1, 0, 0}, {1, 0, -2, 0}}));
    EXPECT_EQ(t->counts, (std::vector<int>{4, 5}));
    EXPECT_EQ(t->limit, 2.5f);
    EXPECT_EQ(t->cap, std::nullopt);
    EXPECT_EQ(t->bar.speed, 3.f);
    // The list in the file replaces the two default zones instead of adding to them.
    ASSERT_EQ(t->bar.zones.size(), 1u);
    EXPECT_EQ(t->bar.zones[0].size, 0.4f);
    EXPECT_EQ(t->bar.zones[0].color, Color(1, 1, 0, 1));
    // The cast succeeds only if "$type" made a Say and not a plain Command.
    auto* say = dynamic_cast<Say*>(t->onStart.get());
    ASSERT_NE(say, nullptr);
    EXPECT_EQ(say->text, "go");
    EXPECT_EQ(say->delay, 0.5f) << "a derived kind reads its base's fields too";
    ASSERT_EQ(t->commands.size(), 3u);
    auto* wait = dynamic_cast<Wait*>(t->commands[0].get());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->seconds, 2.f);
    ASSERT_NE(dynamic_cast<Say*>(t->commands[1].get()), nullptr);
    EXPECT_EQ(static_cast<Say*>(t->commands[1].get())->text, "hello");
    // A null element keeps its place in the list as an empty pointer, so the count above is 3 and
    // not 2.
    EXPECT_EQ(t->commands[2], nullptr);
    ASSERT_TRUE(t->firstLevel);
    EXPECT_EQ(t->firstLevel->reward, 25);
    ASSERT_EQ(t->levels.size(), 2u);
    EXPECT_EQ(t->levels[1]->reward, 10);
    EXPECT_EQ(t->rocketTemplate, "BigRocket");
}

// The number is matched to a registered value: 1 is LeftRigthSwipe. A number with no name, such as
// 7, is an error in the bad-file test.
TEST_F(ResourcesTest, EnumsReadByNumberToo) {
    Write("Configs/Tuning", R"({"$type": "Tuning", "control": 1})");
    EXPECT_EQ(Resources::Load<Tuning>("Configs/Tuning")->control, Control::LeftRigthSwipe);
}

TEST_F(ResourcesTest, FieldsLeftOutKeepTheirDefaults) {
    Write("Configs/Bare", R"({"$type": "Tuning"})");
    Write("Configs/Partial", R"({"$type": "Tuning", "bar": {"speed": 5}, "title": "x"})");
    // Comparing with an untouched object keeps this test right when a default in Tuning changes.
    const Tuning fresh;
    auto* bare = Resources::Load<Tuning>("Configs/Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->frameRate, fresh.frameRate);
    EXPECT_EQ(bare->title, fresh.title);
    EXPECT_EQ(bare->offset, fresh.offset);
    EXPECT_EQ(bare->curve, fresh.curve);
    EXPECT_EQ(bare->counts, fresh.counts);
    EXPECT_EQ(bare->cap, 5.f);
    // A reference left out tests as false; it is not an error, unlike one naming an asset that
    // doesn't exist.
    EXPECT_FALSE(bare->firstLevel);
    EXPECT_EQ(bare->onStart, nullptr);
    auto* partial = Resources::Load<Tuning>("Configs/Partial");
    EXPECT_EQ(partial->bar.speed, 5.f);
    ASSERT_EQ(partial->bar.zones.size(), 2u) << "a nested struct keeps the defaults of the fields it leaves out";
    // 0.3 is the size of the second zone in Bar's own initialiser, so the list was left alone
    // although "bar" itself was given.
    EXPECT_EQ(partial->bar.zones[1].size, 0.3f);
    EXPECT_EQ(partial->frameRate, 60);
}

// Faults of this kind don't stop the load: the object is still returned, with a warning for each.
// Paths are written from "$", with list positions counted from 0.
TEST_F(ResourcesTest, UnknownAndRepeatedFieldsAreWarnedAboutNamingFilePathAndClass) {
    std::string file = Write("Configs/Typo", R"({"$type": "Tuning", "framerate": 30, "title": "a", "title": "b",
        "bar": {"sped": 3}, "commands": [{"$type": "Wait", "secnds": 4}, {"$type": "Say", "text": "a", "text": "b"}]})");
    LogCapture log;
    auto* t = Resources::Load<Tuning>("Configs/Typo");
    ASSERT_NE(t, nullptr);
    // Names are case-sensitive, so "framerate": 30 does not reach frameRate.
    EXPECT_EQ(t->frameRate, 60);
    // When a field is repeated, the later value stands.
    EXPECT_EQ(t->title, "b");
    // Three unknown names and two repeats. The exact count also catches a warning given twice or
    // one that nobody expected.
    EXPECT_EQ(log.Count(LogLevel::Warning), 5);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, file + ": $.framerate: unknown field of Tuning"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, file + ": $.bar.sped: unknown field of Bar"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, file + ": $.commands[0].secnds: unknown field of Wait"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, file + ": $.title: the field is given twice"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, file + ": $.commands[1].text: the field is given twice"));
}

// One malformed file for the table below; the name labels a failure in the output.
struct BadAsset {
    const char* name;
    std::string json;
    std::vector<std::string> expected;  // fragments the message must hold, besides the file
};

// Unlike a misspelt field, these faults make the load throw an AssetError.
TEST_F(ResourcesTest, ABadFileFailsNamingTheFileTheFieldAndTheExpectation) {
    // Good targets for the reference cases: L1 is a Level and Other is a Tuning, which makes it
    // the wrong class in a list of levels.
    Write("Levels/L1", R"({"$type": "Level"})");
    Write("Configs/Other", R"({"$type": "Tuning"})");
    // The file name is kept because the error for a reference to this asset must quote the inner
    // file's own message.
    std::string brokenFile = Write("Levels/Broken", R"({"$type": "Level", "reward": "lots"})");
    const BadAsset cases[] = {
        {"invalid JSON", "{\n  \"$type\": \"Tuning\",\n  \"frameRate\": 60,,\n}", {"invalid JSON", "line 3, column 19", "unexpected ','"}},
        {"not an object", "[1, 2]", {"$", "\"$type\""}},
        {"no $type", R"({"frameRate": 60})", {"no \"$type\"", "Tuning", "Level"}},
        {"$type not a string", R"({"$type": 3})", {"$.$type", "the name of an asset class", "got 3"}},
        {"unknown $type", R"({"$type": "Tunning"})", {"$.$type", "\"Tunning\"", "Tuning"}},
        {"wrong type, nested list element field",
         R"({"$type": "Tuning", "bar": {"zones": [{}, {"size": 0.2}, {"size": "big"}]}})",
         {"$.bar.zones[2].size", "expected a number", "\"big\""}},
        {"wrong type, list element", R"({"$type": "Tuning", "counts": [1, 2, "three"]})",
         {"$.counts[2]", "expected an integer"}},
        {"integer out of range", R"({"$type": "Tuning", "frameRate": 3000000000})",
         {"$.frameRate", "an integer from -2147483648 to 2147483647", "3000000000"}},
        {"integer with a fraction", R"({"$type": "Tuning", "frameRate": 59.5})", {"$.frameRate", "an integer"}},
        {"negative into unsigned", R"({"$type": "Tuning", "seed": -1})", {"$.seed", "an integer from 0"}},
        {"float out of range", R"({"$type": "Tuning", "sensitivity": 1e300})", {"$.sensitivity", "float"}},
        {"bool as a number", R"({"$type": "Tuning", "random": 1})", {"$.random", "true or false"}},
        {"bad enum name", R"({"$type": "Tuning", "control": "Tapz"})",
         {"$.control", "one of Taps, LeftRigthSwipe, UpDownSwipe", "\"Tapz\""}},
        {"enum number of no value", R"({"$type": "Tuning", "control": 7})", {"$.control", "one of Taps"}},
        {"vector of the wrong length", R"({"$type": "Tuning", "offset": [1, 2]})", {"$.offset", "3 numbers"}},
        {"bad colour text", R"({"$type": "Tuning", "tint": "#12345"})", {"$.tint", "a colour"}},
        {"colour in 0-255", R"({"$type": "Tuning", "palette": [[255, 128, 0]]})", {"$.palette[0]", "from 0 to 1"}},
        {"bad curve key", R"({"$type": "Tuning", "curve": [[0, 0, 0, 0], [1, 1]]})",
         {"$.curve[1]", "[time, value, inTangent, outTangent]"}},
        {"curve keys at one time", R"({"$type": "Tuning", "curve": [[0, 0, 0, 0], [0, 1, 0, 0]]})",
         {"$.curve[1]", "distinct times"}},
        {"struct given as a number", R"({"$type": "Tuning", "bar": 3})", {"$.bar", "an object", "Bar"}},
        {"unknown polymorphic kind", R"({"$type": "Tuning", "onStart": {"$type": "Jump"}})",
         {"$.onStart.$type", "one of Wait, Say", "\"Jump\""}},
        {"polymorphic value without $type", R"({"$type": "Tuning", "commands": [{"seconds": 1}]})",
         {"$.commands[0]", "no \"$type\""}},
        {"reference to no asset", R"({"$type": "Tuning", "firstLevel": "Levels/Nope"})",
         {"$.firstLevel", "Level", "no asset \"Levels/Nope\""}},
        {"reference to another class", R"({"$type": "Tuning", "levels": ["Levels/L1", "Configs/Other"]})",
         {"$.levels[1]", "a Level asset", "\"Configs/Other\" is a Tuning"}},
        {"reference not a string", R"({"$type": "Tuning", "firstLevel": 3})", {"$.firstLevel", "a path to a Level"}},
        {"reference leaving the root", R"({"$type": "Tuning", "firstLevel": "../outside"})",
         {"$.firstLevel", "leaves the assets root"}},
        {"reference to a broken asset", R"({"$type": "Tuning", "firstLevel": "Levels/Broken"})",
         {"$.firstLevel", brokenFile + ": $.reward: expected an integer"}},
    };
    for (const BadAsset& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, each overwriting the last, which works only because a failed
        // load is not remembered.
        std::string file = Write("Configs/Case", c.json);
        // If the first failure left an object registered, the second load would return it instead
        // of throwing.
        for (int attempt = 0; attempt < 2; ++attempt) {  // a failed load leaves nothing half-read behind
            try {
                // Loading without a class lets "$type" alone decide, so the cases with a missing
                // or unknown "$type" are not mixed up with a class mismatch.
                Resources::Load("Configs/Case");
                ADD_FAILURE() << "expected an AssetError";
            } catch (const AssetError& e) {
                std::string message = e.what();
                // The message opens with the file that was asked for, even when the fault lies in
                // an asset it refers to.
                EXPECT_TRUE(message.starts_with(file + ": ")) << message;
                for (auto& fragment : c.expected)
                    EXPECT_NE(message.find(fragment), std::string::npos) << "missing: " << fragment << "\nin: " << message;
            }
        }
    }
}

// A direct load of a missing file returns null so the caller can decide, while a reference to one
// inside a file is an error. Asking for the wrong class also gives null, and the asset can still
// be loaded as its base.
TEST_F(ResourcesTest, AMissingFileIsNullAndAnotherClassIsNullAsT) {
    Write("Configs/Tuning", R"({"$type": "Tuning"})");
    EXPECT_EQ(Resources::Load("Configs/Nothing"), nullptr);
    EXPECT_EQ(Resources::Load<Level>("Configs/Tuning"), nullptr);
    EXPECT_NE(Resources::Load("Configs/Tuning"), nullptr);
}

// A malformed path throws, which keeps it apart from a well-formed path with no file.
// "Configs/../../x" climbs above the root only after its second "..", and "./" names nothing once
// tidied.
TEST_F(ResourcesTest, PathsOutsideTheRootOrMisspeltAreRefused) {
    for (const char* path : {"", "/etc/passwd", "../secrets", "Configs/../../x", "Configs\\Tuning", "Configs/Tuning.json", "./"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(Resources::Load(path), AssetError);
    }
}

TEST_F(ResourcesTest, OnePathIsOneSharedObject) {
    Write("Levels/L1", R"({"$type": "Level", "reward": 1})");
    Write("Configs/A", R"({"$type": "Tuning", "firstLevel": "Levels/L1"})");
    // The doubled slash is deliberate: paths are tidied before lookup, so this must reach the same
    // object as "Levels/L1".
    Write("Configs/B", R"({"$type": "Tuning", "levels": ["Levels//L1"]})");
    auto* a = Resources::Load<Tuning>("Configs/A");
    auto* b = Resources::Load<Tuning>("Configs/B");
    // Loaded directly only after two references have reached it, so the reference route and the
    // direct route must share one store.
    Asset* l1 = Resources::Load("Levels/L1");
    EXPECT_EQ(Resources::Load<Tuning>("Configs/A"), a);
    EXPECT_EQ(Resources::Load<Tuning>("./Configs/A"), a);
    EXPECT_EQ(a->firstLevel.Get(), l1);
    EXPECT_EQ(b->levels[0].Get(), l1);
    // The reference reports the tidied path, not the spelling in the file.
    EXPECT_EQ(b->levels[0].Path(), "Levels/L1");
    a->firstLevel->reward = 99;  // a change through one holder is seen by all
    EXPECT_EQ(b->levels[0]->reward, 99);
}

// Reading A calls for B, which calls for A again, so the load must end without going round for
// ever.
TEST_F(ResourcesTest, AssetsThatReferToEachOtherResolveToOneAnother) {
    Write("Levels/A", R"({"$type": "Level", "reward": 1, "next": "Levels/B"})");
    Write("Levels/B", R"({"$type": "Level", "reward": 2, "next": "Levels/A"})");
    auto* a = Resources::Load<Level>("Levels/A");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->next);
    EXPECT_EQ(a->next->reward, 2);
    // Compares addresses: B must point back to this very A, not to a second copy with the same
    // values.
    EXPECT_EQ(a->next->next.Get(), a);
}

TEST_F(ResourcesTest, ClearStartsAfresh) {
    Write("Levels/L1", R"({"$type": "Level", "reward": 1})");
    EXPECT_EQ(Resources::Load<Level>("Levels/L1")->reward, 1);
    // Changes the file behind an asset already loaded; the new reward must stay unseen until
    // Clear.
    Write("Levels/L1", R"({"$type": "Level", "reward": 2})");
    EXPECT_EQ(Resources::Load<Level>("Levels/L1")->reward, 1) << "loaded once for the run";
    Resources::Clear();
    // After Clear the path is read from disk again, giving 2. The root set by the fixture still
    // holds, since it is not set again here.
    EXPECT_EQ(Resources::Load<Level>("Levels/L1")->reward, 2);
}

}  // namespace
}  // namespace engine
