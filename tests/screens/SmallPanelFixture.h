/*
 * Extends the screen fixture for panel tests that need buttons, dialogs and save data. It
 * registers the panel types once per process, then gives each case a scratch save directory that
 * is created before the base SetUp and removed after the base TearDown. The helpers click through
 * real pointer input and read back the interface lock and the recorded sounds.
 */
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ScreenFixture.h"
#include "core/GlobalDataManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/save/SaveStore.h"
#include "screens/CreditPanel.h"
#include "screens/LoadingPanel.h"
#include "screens/OptionPanel.h"
#include "screens/TalkPanel.h"
#include "ui/DialogContentsBase.h"
#include "ui/DialogPanel.h"
#include "ui/UIManager.h"

namespace ScreenTests {

// The screen fixture with the game's small panels registered and a save-data
// manager over a scratch directory of its own, emptied for every case.
class SmallPanelFixture : public ScreenFixture {
protected:
    void SetUp() override {
        static const bool registered = [] {
            Engine::TypeRegistry::Register<Vornik::TalkPanel>();
            Engine::TypeRegistry::Register<Vornik::OptionPanel>();
            Engine::TypeRegistry::Register<Vornik::CreditPanel>();
            Engine::TypeRegistry::Register<Vornik::LoadingPanel>();
            Engine::TypeRegistry::Register<Quillmoor::DialogPanel>();
            Engine::TypeRegistry::Register<Quillmoor::DialogContentsBase>();
            return true;
        }();
        ASSERT_TRUE(registered);
        std::string pattern = (std::filesystem::temp_directory_path() / "vornik-panels-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the string holds the real path only after
        // this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        saveDir = pattern;
        // Set before the base builds its managers, so the scratch directory already applies while
        // they start.
        Engine::SaveStore::SetDirectoryOverride(saveDir);
        ScreenFixture::SetUp();
        save = Quillmoor::GlobalDataManager::CreateObject(nullptr)->GetComponent<Quillmoor::GlobalDataManager>();
        save->Setup(saveDir);
    }
    void TearDown() override {
        // The world goes first, so the save manager is gone before its directory is deleted.
        ScreenFixture::TearDown();
        Engine::SaveStore::SetDirectoryOverride({});
        std::error_code ec;
        // With the error code a failed removal is ignored instead of throwing out of TearDown.
        std::filesystem::remove_all(saveDir, ec);
    }

    bool Locked() const { return ui->InputLocker().IsLock(); }
    // Clicks, then lets the button's bounce (and its hold on every button) pass.
    void ClickAndSettle(const Engine::RectTransform* rect) {
        Click(rect);
        Seconds(0.25f);
    }
    static const Engine::RectTransform* RectOf(const Engine::Component* c) {
        // Null when the component's object has no RectTransform.
        return dynamic_cast<const Engine::RectTransform*>(c->transform());
    }
    // Counts starts since the record was last cleared, not sounds still playing.
    int SoundCount(Quillmoor::AudioType type, const std::string& name) const {
        int n = 0;
        for (const auto& [t, s] : sounds)
            if (t == type && s == name) ++n;
        return n;
    }

    std::filesystem::path saveDir;
    Quillmoor::GlobalDataManager* save = nullptr;
};

}  // namespace ScreenTests
