/*
 * Loads prefabs from the test data and checks the trees that come from instantiating them, writing
 * them out and reading them back. Resources::Load gives a cached template, and Instantiate turns
 * it into a live copy whose inner references point into the copy and whose hooks then run.
 * TemplateWriter and TemplateReader take a tree to JSON and back. Hooks report to the shared
 * journal, which the base fixture empties before each test. The expected names and numbers mirror
 * prefab files such as Prefabs/Stack, so an edit there needs a matching one here.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/content/TemplateReader.h"
#include "engine/content/TemplateWriter.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/Json.h"

using namespace Engine;
using namespace ContentTest;

namespace {

class TemplateTest : public ContentTestBase {
protected:
    // Resolves a slash-separated path below root and gives null when nothing is there. Tests that
    // use the result directly rely on the path existing in the prefab.
    static GameObject* Child(GameObject* root, const char* path) {
        Transform* t = root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // One object can carry several Tiles, and index picks among them: "Root/Tile" has an enabled
    // one with hp 7 at 0 and a disabled one with hp 8 at 1. A missing object or too high an index
    // gives null.
    static Tile* TileAt(GameObject* root, const char* path, int index = 0) {
        std::vector<Tile*> tiles;
        if (GameObject* o = Child(root, path)) o->GetComponents(tiles);
        return index < static_cast<int>(tiles.size()) ? tiles[static_cast<std::size_t>(index)] : nullptr;
    }
};

TEST_F(TemplateTest, LoadingBuildsOneCachedTemplateTreeOutsideTheScene) {
    auto stack = Resources::Load<GameObject>("Prefabs/Stack");
    ASSERT_TRUE(stack);
    EXPECT_TRUE(stack->isTemplate());
    EXPECT_EQ(World::Get().objectCount(), 0u) << "a template is in no scene";
    EXPECT_EQ(World::Get().FindObjectByName("Stack"), nullptr);
    EXPECT_TRUE(Journal().empty()) << "no hooks on templates";
    EXPECT_EQ(Resources::Load<GameObject>("Prefabs/Stack"), stack);
    // A leading slash and the extension make no difference to the cache: both spellings give the
    // same object, not an equal second tree.
    EXPECT_EQ(Resources::Load<GameObject>("/Prefabs/Stack.prefab"), stack);

    // Values as written, nested template with its overrides.
    EXPECT_EQ(stack->layer(), 5);
    EXPECT_EQ(stack->transform()->localScale(), Vector3(2, 2, 2));
    GameObject* second = Child(stack.get(), "Root/Second");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isTemplate());
    EXPECT_EQ(second->transform()->localPosition(), Vector3(0, 0.5f, 0));
    ASSERT_NE(second->GetComponent<Tile>(), nullptr);
    EXPECT_EQ(second->GetComponent<Tile>()->hp, 3);
    auto* holder = stack->GetComponent<Holder>();
    EXPECT_EQ(holder->tile.get(), TileAt(stack.get(), "Root/Tile"));
    // This entry means the second Tile on the object, so a path and a type are not enough to
    // resolve it; the index counts as well.
    EXPECT_EQ(holder->tiles.at(2).get(), TileAt(stack.get(), "Root/Tile", 1));
    // The same template held in two ways, as a plain reference and as a shared pointer. Both must
    // lead to the cached tree.
    EXPECT_EQ(holder->prefab.get(), Resources::Load<GameObject>("Prefabs/Tile").get());
    EXPECT_EQ(holder->prefabAsset, Resources::Load<GameObject>("Prefabs/Tile"));
    ASSERT_TRUE(holder->note);
    EXPECT_EQ(holder->note->text(), "hello from the store\n");
    EXPECT_EQ(holder->stats.owner.get(), stack.get());
}

TEST_F(TemplateTest, InstantiateCopiesTheTreeAndRemapsReferencesInsideIt) {
    auto stack = Resources::Load<GameObject>("Prefabs/Stack");
    ASSERT_TRUE(stack);
    GameObject* outside = GameObject::Create("Outside");
    // This writes into the cached template itself. Other tests don't see it because the fixture
    // clears the resource cache around each test.
    stack->GetComponent<Holder>()->external = outside;

    GameObject* copy = GameObject::Instantiate(stack.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->name(), "Stack(Clone)");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(World::Get().FindObjectByName("Stack(Clone)"), copy);
    EXPECT_EQ(Child(copy, "Root/Tile")->layer(), 2);
    EXPECT_TRUE(Child(copy, "Root/Tile")->isStatic());
    EXPECT_FALSE(Child(copy, "Root")->isStatic());
    EXPECT_FALSE(Child(copy, "Root/Hidden")->activeSelf());
    EXPECT_EQ(copy->transform()->localPosition(), stack->transform()->localPosition());
    EXPECT_EQ(copy->transform()->localRotation(), stack->transform()->localRotation());
    EXPECT_EQ(Child(copy, "Root/Second")->transform()->localPosition(), Vector3(0, 0.5f, 0));
    // The cast gives null for a plain Transform, so the assertions below also prove that the copy
    // kept the kind of transform.
    auto* ui = dynamic_cast<RectTransform*>(Child(copy, "Ui")->transform());
    auto* label = dynamic_cast<RectTransform*>(Child(copy, "Ui/Label")->transform());
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ui->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(ui->anchoredPosition(), Vector2(10, 20));
    EXPECT_EQ(ui->sizeDelta(), Vector2(-20, -40));
    EXPECT_EQ(label->pivot(), Vector2(0, 1));
    EXPECT_EQ(label->sizeDelta(), Vector2(100, 30));
    EXPECT_EQ(label->localPosition(), dynamic_cast<RectTransform*>(Child(stack.get(), "Ui/Label")->transform())->localPosition());

    Tile* first = TileAt(copy, "Root/Tile");
    Tile* disabled = TileAt(copy, "Root/Tile", 1);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(first->hp, 7);
    EXPECT_EQ(disabled->hp, 8);
    EXPECT_FALSE(disabled->enabled());

    auto* h = copy->GetComponent<Holder>();
    // The expected objects are looked up under the copy, so a reference still leading into the
    // template would fail here even though the values there are equal.
    EXPECT_EQ(h->target.get(), Child(copy, "Root/Tile"));
    EXPECT_EQ(h->tile.get(), first);
    EXPECT_EQ(h->anchor.get(), Child(copy, "Root")->transform());
    EXPECT_EQ(h->panel.get(), label);
    ASSERT_EQ(h->tiles.size(), 3u);
    EXPECT_EQ(h->tiles[0].get(), first);
    EXPECT_EQ(h->tiles[1].get(), Child(copy, "Root/Second")->GetComponent<Tile>());
    EXPECT_EQ(h->tiles[2].get(), disabled);
    EXPECT_EQ(h->stats.owner.get(), copy) << "references inside records are remapped too";
    EXPECT_EQ(h->stats.power, 4);
    // Outside the tree: kept.
    EXPECT_EQ(h->external.get(), outside);
    EXPECT_EQ(h->prefab.get(), Resources::Load<GameObject>("Prefabs/Tile").get());
    EXPECT_EQ(h->prefabAsset, stack->GetComponent<Holder>()->prefabAsset);
    // Assets are shared: the copy holds the very same note as the template, not a duplicate of its
    // text.
    EXPECT_EQ(h->note, stack->GetComponent<Holder>()->note);
}

TEST_F(TemplateTest, TwoInstancesAreIndependentTrees) {
    auto stack = Resources::Load<GameObject>("Prefabs/Stack");
    ASSERT_TRUE(stack);
    GameObject* parent = GameObject::Create("Parent");
    GameObject* a = GameObject::Instantiate(stack.get(), parent->transform());
    GameObject* b = GameObject::Instantiate(stack.get(), parent->transform());
    EXPECT_EQ(a->ParentObject(), parent);
    EXPECT_EQ(b->ParentObject(), parent);
    // The changed hp and the moved Root belong to a alone: b and the template still read 7, and
    // b's Root stays at (0, 1, 0).
    TileAt(a, "Root/Tile")->hp = 100;
    Child(a, "Root")->transform()->SetLocalPosition(Vector3(9, 9, 9));
    EXPECT_EQ(TileAt(b, "Root/Tile")->hp, 7);
    EXPECT_EQ(TileAt(stack.get(), "Root/Tile")->hp, 7);
    EXPECT_EQ(Child(b, "Root")->transform()->localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(b->GetComponent<Holder>()->tile.get(), TileAt(b, "Root/Tile"));
    EXPECT_EQ(a->GetComponent<Holder>()->tile.get(), TileAt(a, "Root/Tile"));
    // With a gone, b's reference must still resolve, which it would not if it had pointed into a.
    Object::DestroyImmediate(a);
    EXPECT_EQ(b->GetComponent<Holder>()->tile.get(), TileAt(b, "Root/Tile"));
}

TEST_F(TemplateTest, HooksRunOnceTheCopyIsCompleteParentsFirst) {
    auto stack = Resources::Load<GameObject>("Prefabs/Stack");
    ASSERT_TRUE(stack);
    GameObject* copy = GameObject::Instantiate(stack.get());
    // Reader starts seenHp at -1, and its Awake stores -2 for an empty reference. A 7 therefore
    // proves both that Awake ran and that the reference was in place by then.
    EXPECT_EQ(copy->GetComponent<Reader>()->seenHp, 7) << "the referenced sibling was set before Awake";
    // Entries read object, component, hook, so "Tile.Tile.Awake" is the Tile component on the
    // object named Tile. Each component gets Awake and then OnEnable before the next one's turn,
    // which is why the disabled Tile's lone Awake comes after the enabled one's pair.
    const std::vector<std::string> expected = {
        "Stack(Clone).Reader.Awake hp=7", "Tile.Tile.Awake", "Tile.Tile.OnEnable", "Tile.Tile.Awake",
        "Second.Tile.Awake", "Second.Tile.OnEnable",
    };
    EXPECT_EQ(Journal(), expected) << "the disabled tile awakes without OnEnable; the inactive one not at all";
}

TEST_F(TemplateTest, AnInactiveTemplateRootInstantiatesInactiveWithoutHooks) {
    auto sleeper = Resources::Load<GameObject>("Prefabs/Sleeper");
    ASSERT_TRUE(sleeper);
    EXPECT_EQ(sleeper->name(), "Sleeper") << "a root without a name takes the file's";
    GameObject* copy = GameObject::Instantiate(sleeper.get());
    EXPECT_FALSE(copy->activeSelf());
    // The child is active in itself but sits below an inactive root, and that alone holds back its
    // hooks.
    EXPECT_TRUE(copy->ChildObject(0)->activeSelf());
    EXPECT_FALSE(copy->ChildObject(0)->activeInHierarchy());
    Frame();
    EXPECT_TRUE(Journal().empty());
    // The journal is read with no frame in between: activating the root runs the held hooks at
    // once, parent before child.
    copy->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Sleeper(Clone).Tile.Awake", "Sleeper(Clone).Tile.OnEnable",
                                                   "Child.Tile.Awake", "Child.Tile.OnEnable"}));
}

TEST_F(TemplateTest, InstantiatingALiveObjectUnderItselfCopiesOnlyTheOriginal) {
    GameObject* live = GameObject::Create("Live");
    live->AddComponent<Tile>()->hp = 5;
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(live->transform());
    // The copy is attached to the very object being copied, so the copying must not pick up its
    // own result. The copy ends with one child, while live has two: the original child and the
    // copy.
    GameObject* copy = GameObject::Instantiate(live, live->transform());
    EXPECT_EQ(copy->ParentObject(), live);
    EXPECT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->GetComponent<Tile>()->hp, 5);
    EXPECT_EQ(live->ChildCount(), 2);
}

TEST_F(TemplateTest, DumpReadsBackAsTheSameTree) {
    auto stack = Resources::Load<GameObject>("Prefabs/Stack");
    ASSERT_TRUE(stack);
    const Json first = TemplateWriter::Dump(stack.get());
    EXPECT_EQ(first["children"][0]["children"][1]["name"], "Second") << "nested templates are written out in full";
    // References inside the tree are written as a path from the root plus the component type. The
    // index appears only past the first of that type, so the first Tile has none and the second
    // has 1.
    EXPECT_EQ(first["components"][1]["fields"]["tile"], Json::parse(R"({"ref": "Root/Tile", "component": "Tile"})"));
    EXPECT_EQ(first["components"][1]["fields"]["tiles"][2],
              Json::parse(R"({"ref": "Root/Tile", "component": "Tile", "index": 1})"));
    // A template is named by its resource path inside an object, while a text asset is just the
    // path as a string.
    EXPECT_EQ(first["components"][1]["fields"]["prefab"], Json::parse(R"({"template": "Prefabs/Tile"})"));
    EXPECT_EQ(first["components"][1]["fields"]["note"], "Text/Hello");
    EXPECT_EQ(first["children"][0]["children"][0]["static"], true);

    const std::string text = TemplateWriter::DumpText(stack.get());
    // Reading goes through the text form, so the writing and parsing of the text are covered too,
    // not only the JSON tree in memory.
    GameObject* again = TemplateReader::Read(text, "dump.prefab", "Dump", "Dump");
    ASSERT_NE(again, nullptr);
    const Json second = TemplateWriter::Dump(again);
    EXPECT_TRUE(NearlyEqual(first, second)) << first.dump(2) << "\n---\n" << second.dump(2);
    // Equal dumps only show that writer and reader agree. This checks that the reference leads
    // into the newly read tree and not into the cached template.
    EXPECT_EQ(again->GetComponent<Holder>()->tile.get(), TileAt(again, "Root/Tile"));
    Object::DestroyImmediate(again);
}

TEST_F(TemplateTest, DumpWritesUnnameableReferencesAsNullWithAWarning) {
    GameObject* root = GameObject::Create("Root");
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    // The object is neither below root nor a template, so no path and no template name can express
    // it.
    root->AddComponent<Holder>()->external = elsewhere;
    LogCapture log;
    const Json dump = TemplateWriter::Dump(root);
    EXPECT_TRUE(dump["components"][0]["fields"]["external"].is_null());
    // The warning names the place as a path through the dump, the same one that was just indexed
    // to find the null.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "/components/0/fields/external"));
}

}  // namespace
