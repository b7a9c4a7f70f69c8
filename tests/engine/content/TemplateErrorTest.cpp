/*
 * Feeds broken templates to the loader and checks two things for each: that a single error names
 * the file and the place of the mistake, and that a load failing part way takes down everything it
 * had built. A case pairs a path with the pieces its message must contain, so the wording between
 * them may change. Leftovers show as a difference between counts taken before and after the load.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/core/Log.h"

using namespace Engine;
using namespace ContentTest;

namespace {

class TemplateErrorTest : public ContentTestBase {};

TEST_F(TemplateErrorTest, EachErrorNamesFileAndPlaceAndLeavesNothingBehind) {
    const struct {
        const char* path;
        // Each piece is searched for on its own, in no set order. The "at" pieces count from zero:
        // /children/0/components/1/type is the type of the first child's second component.
        std::vector<const char*> expected;
    } cases[] = {
        {"Broken/Malformed", {"Broken/Malformed.prefab:4:", "malformed JSON"}},
        {"Broken/UnknownType",
         {"Broken/UnknownType.prefab:6:", "unknown component type 'Nope'", "at /children/0/components/1/type",
          "object 'Bad/Tile'"}},
        {"Broken/UnknownField",
         {"Broken/UnknownField.prefab:8:", "unknown field 'hq' on component 'Tile'",
          "at /children/1/components/0/fields/hq", "object 'Bad/Tile'"}},
        {"Broken/WrongType",
         {"Broken/WrongType.prefab:5:", "expected an integer, found a string", "at /components/0/fields/hp",
          "component 'Tile', field 'hp'"}},
        {"Broken/MissingRef",
         {"Broken/MissingRef.prefab:5:", "reference target 'Root/Nowhere' does not exist",
          "at /components/0/fields/tiles/1/ref", "field 'tiles'"}},
        {"Broken/WrongComponent",
         {"Broken/WrongComponent.prefab:5:", "does not fit a field of type Tile", "field 'tile'"}},
        {"Broken/MissingNested",
         {"Broken/MissingNested.prefab:5:", "nested template 'Prefabs/NotThere' not found",
          "at /children/0/children/0/template", "object 'Bad/Root'"}},
        {"Broken/SelfNested", {"Broken/SelfNested.prefab:3:", "template 'Broken/SelfNested' includes itself"}},
        {"Broken/UnknownKey", {"Broken/UnknownKey.prefab:3:", "unknown key 'chidren' in a scene object", "at /chidren"}},
    };
    // Warm the cache with the nested template some files use, so that what
    // stays loaded is not counted as left behind.
    ASSERT_TRUE(Resources::Load<GameObject>("Prefabs/Tile"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t live = ObjectTable::LiveCount();
        const std::size_t templates = TemplateCount();
        LogCapture log;
        EXPECT_EQ(Resources::Load<GameObject>(c.path), nullptr);
        // Exactly one error, so a failure inside a nested template is not reported again by the
        // outer one. It is an ASSERT because front() below needs an entry.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& message = log.entries().front().text;
        for (const char* part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_EQ(ObjectTable::LiveCount(), live) << "objects and components left behind";
        // Template roots are counted apart because objectCount, checked next, leaves templates
        // out.
        EXPECT_EQ(TemplateCount(), templates);
        EXPECT_EQ(World::Get().objectCount(), 0u);
    }
}

TEST_F(TemplateErrorTest, AMissingFileIsNullWithoutAMessage) {
    LogCapture log;
    // Only a template asked for directly is silent when missing; one named inside another file is
    // an error, as the "Broken/MissingNested" case shows.
    EXPECT_EQ(Resources::Load<GameObject>("Prefabs/NotThere"), nullptr);
    EXPECT_TRUE(log.entries().empty());
}

}  // namespace
