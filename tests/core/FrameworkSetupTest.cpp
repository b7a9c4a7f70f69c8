/*
 * Registers the framework's components and looks up ten of them by the names content uses, because
 * a component missing from the registry cannot be found by name.
 */
#include <gtest/gtest.h>

#include "core/FrameworkSetup.h"
#include "engine/reflect/TypeRegistry.h"

TEST(FrameworkSetupTest, EveryFrameworkComponentCanBeNamedInContent) {
    Quillmoor::FrameworkSetup::RegisterAll();
    for (const char* name : {"ButtonBase", "UiTextBase", "InputLockBehaviour", "SafeAreaSizeFitter", "EffectController",
                             "FocusCamera", "WaterSurface", "SlackSender", "Rigidbody", "Image"})
        EXPECT_NE(Engine::TypeRegistry::Find(name), nullptr) << name;
}
