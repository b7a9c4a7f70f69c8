/*
 * Checks the reflection layer by declaring components whose members cover the supported field
 * kinds, then driving each field through its binding. JSON text is read into a component, written
 * back out and compared, and a second component is filled by copying and written again. Small
 * read, write and copy contexts stand between the tests and the codec: the read context turns a
 * refusal into an exception that carries the JSON place, so bad input can be tested by message.
 * The later tests turn to the type information itself: inherited declarations, registration,
 * lookup by short or qualified name, and creation.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"

using namespace Engine;

namespace {

// The gap before 7 keeps a value from doubling as an index into the list of names.
enum class Speed { Slow = 0, Fast = 1, Ludicrous = 7 };
ENGINE_ENUM_NAMES(Speed, {Speed::Slow, "Slow"}, {Speed::Fast, "Fast"}, {Speed::Ludicrous, "Ludicrous"})
enum Plain : int { PlainA = 0, PlainB = 2 };

// A plain record nested in a component. Keys left out of the JSON keep the member's default, so
// {"label": "only"} is written back with count 0, while an undeclared key is refused.
struct Inner {
    ENGINE_RECORD(Inner)
    int count = 0;
    std::string label;
    static void DeclareFields(FieldList<Inner>& f) { f.Add("count", &Inner::count).Add("label", &Inner::label); }
};

// One field of every kind that needs no scene (references are covered by the
// template tests).
class AllKinds : public Behaviour {
    ENGINE_COMPONENT(AllKinds, Behaviour)
public:
    bool flag = false;
    int number = 0;
    // Holds 0 to 255, so 200 is accepted while 300 and -1 must be refused instead of wrapping
    // round.
    std::uint8_t small = 0;
    std::int64_t big = 0;
    float ratio = 0.0f;
    double precise = 0.0;
    std::string text;
    // Has no list of names, so it travels as its number. Speed is written by name but may also be
    // read from a number: 1 comes back as "Fast".
    Plain plain = PlainA;
    Speed speed = Speed::Slow;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion rotation;
    // Read from three or four numbers or a hex string. Alpha is 1 when left out, and the 80 in
    // #FF000080 is 128 / 255, about 0.50196.
    Color color;
    Rect rect;
    std::vector<int> list;
    // A vector of bool packs its elements and gives out proxies, not bool references, so code
    // written for other vectors doesn't simply carry over to it.
    std::vector<bool> bits;
    // The length is part of the type: one entry where two belong is an error, whereas a vector
    // takes whatever length it is given.
    std::array<Vector3, 2> pair{};
    Inner inner;
    std::vector<Inner> inners;

    // The strings are the names that Field looks up and the case tables use; a new member needs an
    // entry here before a case can reach it.
    static void DeclareFields(FieldList<AllKinds>& f) {
        f.Add("flag", &AllKinds::flag)
            .Add("number", &AllKinds::number)
            .Add("small", &AllKinds::small)
            .Add("big", &AllKinds::big)
            .Add("ratio", &AllKinds::ratio)
            .Add("precise", &AllKinds::precise)
            .Add("text", &AllKinds::text)
            .Add("plain", &AllKinds::plain)
            .Add("speed", &AllKinds::speed)
            .Add("v2", &AllKinds::v2)
            .Add("v3", &AllKinds::v3)
            .Add("v4", &AllKinds::v4)
            .Add("rotation", &AllKinds::rotation)
            .Add("color", &AllKinds::color)
            .Add("rect", &AllKinds::rect)
            .Add("list", &AllKinds::list)
            .Add("bits", &AllKinds::bits)
            .Add("pair", &AllKinds::pair)
            .Add("inner", &AllKinds::inner)
            .Add("inners", &AllKinds::inners);
    }
};

// A type of its own lets the refusal test catch just what Raise throws; another exception escapes
// the handler and fails the test.
struct ReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PlainRead final : public ReadContext {
protected:
    // Throwing stops the read at the first problem. The pointer goes in front, so a bad second
    // entry of a list reads "/1: expected an integer".
    void Raise(const std::string& message) override { throw ReadFailure(pointer() + ": " + message); }
};

class PlainWrite final : public WriteContext {};

class Identity final : public CopyContext {
public:
    // Both components live in the same scene, so a reference would keep its target.
    Object* Map(Object* source) const override { return source; }
};

// Numbers compare with a little slack: rotations go through a quaternion.
bool NearlyEqual(const Json& a, const Json& b) {
    // Comes before the type check, because 3 and 3.0 are different JSON types yet count as equal
    // here.
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < 1e-4;
    // Equal sizes keep the array index below in range and make a one-way key check enough for
    // objects.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!NearlyEqual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        // The key is checked before b is indexed, since indexing a const object with a missing key
        // is undefined.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !NearlyEqual(it.value(), b[it.key()])) return false;
        return true;
    }
    return a == b;
}

// One row of the round trip. Both texts are parsed as JSON, so a string value carries its own
// quotes inside the raw literal.
struct Case {
    const char* field;
    const char* input;
    const char* written;  // null: the input itself
};

class FieldKindsTest : public TestSupport::EngineFixture {
protected:

    // Throws on an unknown name, so a typing slip in a case table is reported by name and no null
    // binding is dereferenced.
    const FieldBinding& Field(const char* name) {
        const FieldBinding* f = AllKinds::StaticTypeInfo().FindField(name);
        if (!f) throw std::logic_error(std::string("no field ") + name);
        return *f;
    }
};

TEST_F(FieldKindsTest, EveryKindReadsWritesAndCopies) {
    const Case cases[] = {
        {"flag", "true", nullptr},
        {"number", "-42", nullptr},
        {"small", "200", nullptr},
        {"big", "9007199254740993", nullptr},
        {"ratio", "0.1", nullptr},  // written as the float's shortest form, not 0.10000000149
        {"ratio", "3", "3.0"},
        {"precise", "0.123456789012345", nullptr},
        {"text", R"("tile \"A\" / 瓦")", nullptr},
        {"plain", "2", nullptr},
        {"speed", R"("Ludicrous")", nullptr},
        {"speed", "1", R"("Fast")"},
        {"v2", "[1.5, -2]", "[1.5, -2.0]"},
        {"v3", "[1, 2, 3]", "[1.0, 2.0, 3.0]"},
        {"v4", "[1, 2, 3, 4]", "[1.0, 2.0, 3.0, 4.0]"},
        {"rotation", "[10, 90, 0]", nullptr},
        {"rotation", "[0, 0, 0]", nullptr},
        {"color", "[0.25, 0.5, 0.75, 1]", nullptr},
        {"color", "[1, 0, 0]", "[1.0, 0.0, 0.0, 1.0]"},
        {"color", R"("#FF000080")", "[1.0, 0.0, 0.0, 0.5019608]"},
        {"rect", "[0, 0, 640, 480]", nullptr},
        {"list", "[3, 1, 2]", nullptr},
        {"list", "[]", nullptr},
        {"bits", "[true, false, true]", nullptr},
        {"pair", "[[1, 0, 0], [0, 1, 0]]", nullptr},
        {"inner", R"({"count": 3, "label": "x"})", nullptr},
        {"inner", R"({"label": "only"})", R"({"count": 0, "label": "only"})"},
        {"inners", R"([{"count": 1, "label": "a"}, {"count": 2, "label": "b"}])", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.input);
        // A new object for each case starts from the defaults. The case that expects count 0 for
        // inner would otherwise see the 3 left by the case before it.
        auto* object = GameObject::Create("o");
        auto* a = object->AddComponent<AllKinds>();
        auto* b = object->AddComponent<AllKinds>();
        const FieldBinding& f = Field(c.field);
        PlainRead read;
        PlainWrite write;
        // A refused read ends the test here, as the write and copy below would then only show
        // defaults.
        ASSERT_NO_THROW(f.Read(a, Json::parse(c.input), read));
        const Json expected = Json::parse(c.written ? c.written : c.input);
        const Json written = f.Write(a, write);
        EXPECT_TRUE(NearlyEqual(written, expected)) << written.dump();
        f.Copy(a, b, Identity());
        // Compared exactly, without the slack: both sides are written from what should be the same
        // stored value, so no rounding can come between them.
        EXPECT_EQ(f.Write(b, write), written) << "the copy holds the same value";
        Object::DestroyImmediate(object);
    }
}

TEST_F(FieldKindsTest, FloatsAreWrittenInTheirShortestForm) {
    auto* a = GameObject::Create("o")->AddComponent<AllKinds>();
    a->ratio = 0.1f;
    PlainWrite write;
    // Compares the text, because the slack in NearlyEqual would let 0.10000000149 pass as 0.1.
    EXPECT_EQ(Field("ratio").Write(a, write).dump(), "0.1");
}

TEST_F(FieldKindsTest, ValuesOfTheWrongKindAreRefusedWithTheirPlace) {
    const struct {
        const char* field;
        const char* input;
        // A fragment that must occur in the error. Those starting with a slash also pin the place,
        // as in /0/count for the count of the first entry.
        const char* message;
    } cases[] = {
        {"flag", "1", "expected true or false"},
        {"number", "1.5", "expected an integer"},
        {"number", R"("7")", "expected an integer"},
        {"small", "300", "out of range"},
        {"small", "-1", "out of range"},
        {"ratio", R"("fast")", "expected a number"},
        {"text", "5", "expected a string"},
        {"speed", R"("Warp")", "unknown name 'Warp' (expected one of: Slow, Fast, Ludicrous)"},
        {"v3", "[1, 2]", "expected [x, y, z]"},
        {"v3", R"([1, "2", 3])", "/1: expected a number"},
        {"color", R"("#12345")", "expected a colour"},
        {"pair", "[[1, 0, 0]]", "expected an array of 2 entries"},
        {"list", "[1, true]", "/1: expected an integer"},
        {"inner", R"({"count": 1, "colour": 2})", "/colour: unknown field 'colour'"},
        {"inners", R"([{"count": "x"}])", "/0/count: expected an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.input);
        auto* object = GameObject::Create("o");
        auto* a = object->AddComponent<AllKinds>();
        PlainRead read;
        try {
            Field(c.field).Read(a, Json::parse(c.input), read);
            // Reached only when the read did not throw. It records the failure without leaving the
            // loop, so the object is still destroyed and the remaining cases run.
            ADD_FAILURE() << "accepted";
        } catch (const ReadFailure& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        Object::DestroyImmediate(object);
    }
}

class Base : public Behaviour {
    ENGINE_COMPONENT(Base, Behaviour)
public:
    int baseValue = 1;
    static void DeclareFields(FieldList<Base>& f) { f.Add("baseValue", &Base::baseValue); }
};

class Derived : public Base {
    ENGINE_COMPONENT(Derived, Base)
public:
    int ownValue = 2;

private:
    int _secret = 3;
    // The pointer to the private member is formed inside the class, where access is allowed; the
    // binding can then read and write _secret from outside.
    static void DeclareFields(FieldList<Derived>& f) { f.Add("ownValue", &Derived::ownValue).Add("_secret", &Derived::_secret); }
};

// Declares nothing of its own: it must not pass for its base when copied.
class Undeclared : public Base {};

TEST_F(FieldKindsTest, DeclarationsAreInheritedBaseFirstAndFoundByName) {
    TypeRegistry::Register<Derived>();
    const TypeInfo& info = Derived::StaticTypeInfo();
    // One field from Base and two from Derived; the base's come first.
    ASSERT_EQ(info.fields().size(), 3u);
    EXPECT_EQ(info.fields()[0].name(), "baseValue");
    EXPECT_EQ(info.fields()[1].name(), "ownValue");
    EXPECT_EQ(info.fields()[2].name(), "_secret");
    EXPECT_EQ(info.base(), &Base::StaticTypeInfo());
    EXPECT_TRUE(info.IsA(&Base::StaticTypeInfo()));
    EXPECT_FALSE(Base::StaticTypeInfo().IsA(&info));
    EXPECT_EQ(TypeRegistry::Find("Derived"), &info);
    EXPECT_EQ(TypeRegistry::Find("Base"), &Base::StaticTypeInfo()) << "bases are registered with their subclasses";
    EXPECT_EQ(TypeRegistry::Find("Nothing"), nullptr);

    // The returned owner must outlive d, which is just a view of the same object.
    auto made = info.Create();
    auto* d = dynamic_cast<Derived*>(made.get());
    ASSERT_NE(d, nullptr);
    PlainRead read;
    // The binding was declared on Base but is found through Derived's information and applied to a
    // Derived object.
    info.FindField("baseValue")->Read(d, Json(10), read);
    info.FindField("_secret")->Read(d, Json(30), read);
    EXPECT_EQ(d->baseValue, 10);
    PlainWrite write;
    EXPECT_EQ(info.FindField("_secret")->Write(d, write), Json(30)) << "private members are declared too";

    Undeclared u;
    // The answer is null and not Base's information, although the class inherits Base's static
    // members.
    EXPECT_EQ(TypeRegistry::TypeOf(&u), nullptr);
    EXPECT_EQ(TypeRegistry::TypeOf(d), &info);
}

namespace other {
// Another type of the same short name.
class Derived : public Behaviour {
    ENGINE_COMPONENT(Derived, Behaviour)
};
}  // namespace other

TEST_F(FieldKindsTest, TypesOfOneShortNameLiveSideBySideAndContentMustSayWhich) {
    TypeRegistry::Register<Derived>();
    // Registering the same type again is harmless and does not make its short name ambiguous.
    EXPECT_NO_THROW(TypeRegistry::Register<Derived>());
    // While the short name is unique, content may use it.
    EXPECT_EQ(TypeRegistry::Find("Derived"), &Derived::StaticTypeInfo());
    EXPECT_EQ(TypeRegistry::ContentName(Derived::StaticTypeInfo()), "Derived");

    // From here two types share the short name, so the checks that rely on it being unique have to
    // stand above this line.
    TypeRegistry::Register<other::Derived>();
    const std::string mine = Derived::StaticTypeInfo().qualifiedName();
    const std::string theirs = other::Derived::StaticTypeInfo().qualifiedName();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(TypeRegistry::Find(mine), &Derived::StaticTypeInfo());
    EXPECT_EQ(TypeRegistry::Find(theirs), &other::Derived::StaticTypeInfo());
    std::string why;
    // An ambiguous name resolves to null, not to whichever type came first, and the reason lists
    // the qualified name to use instead.
    EXPECT_EQ(TypeRegistry::Resolve("Derived", &why), nullptr);
    EXPECT_NE(why.find("ambiguous"), std::string::npos) << why;
    EXPECT_NE(why.find(theirs), std::string::npos) << why;
    // The name for content switches from the short to the qualified form once the short one is
    // shared.
    EXPECT_EQ(TypeRegistry::ContentName(other::Derived::StaticTypeInfo()), theirs);
    EXPECT_TRUE(TypeRegistry::Names(other::Derived::StaticTypeInfo(), theirs));
    EXPECT_FALSE(TypeRegistry::Names(Derived::StaticTypeInfo(), theirs));
}

TEST_F(FieldKindsTest, RegistrationKnowsTheTransforms) {
    RegisterEngineTypes();
    const TypeInfo* transform = TypeRegistry::Find("Transform");
    const TypeInfo* rect = TypeRegistry::Find("RectTransform");
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_TRUE(rect->IsA(transform));
    EXPECT_FALSE(transform->CanCreate()) << "a scene object has exactly one transform";
    auto* go = GameObject::Create("t");
    // A plain object reports Transform itself, not the derived RectTransform.
    EXPECT_EQ(TypeRegistry::TypeOf(go->transform()), transform);
}

}  // namespace
