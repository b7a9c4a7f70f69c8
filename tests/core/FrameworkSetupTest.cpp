#include <gtest/gtest.h>

#include "core/FrameworkSetup.h"
#include "core/GameSetup.h"
#include "engine/reflect/TypeRegistry.h"
#include "template/TemplateTypes.h"

TEST(FrameworkSetupTest, EveryFrameworkComponentCanBeNamedInContent) {
    Quillmoor::FrameworkSetup::RegisterAll();
    for (const char* name : {"ButtonBase", "UiTextBase", "InputLockBehaviour", "SafeAreaSizeFitter", "EffectController",
                             "FocusCamera", "WaterSurface", "SlackSender", "Rigidbody", "Image"})
        EXPECT_NE(Engine::TypeRegistry::Find(name), nullptr) << name;
}

// The template and the game each have a MainStatePlaying; one program can
// hold both, and each scene names its own by namespace.
TEST(FrameworkSetupTest, TheTemplatesAndTheGamesStatesOfOneNameShareAProgram) {
    Vornik::GameSetup::RegisterAll();
    Quillmoor::RegisterTemplateTypes();
    const Engine::TypeInfo* game = Engine::TypeRegistry::Find("Vornik::MainStatePlaying");
    const Engine::TypeInfo* framework = Engine::TypeRegistry::Find("Quillmoor::MainStatePlaying");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(framework, nullptr);
    EXPECT_NE(game, framework);
    std::string why;
    EXPECT_EQ(Engine::TypeRegistry::Resolve("MainStatePlaying", &why), nullptr);
    EXPECT_NE(why.find("name it with its namespace"), std::string::npos) << why;
    // Types of unique short names are still found by them.
    EXPECT_EQ(Engine::TypeRegistry::Find("Kawara"), Engine::TypeRegistry::Find("Vornik::Kawara"));
}
