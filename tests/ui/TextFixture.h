#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"

namespace TextTests {

inline const std::string kTables = VORNIK_SOURCE_DIR "/tests/data/TextTables";

// A fresh world with one folder of text tables mounted (none for ""), the
// device language set to `language`, and nothing cached from earlier tests.
class TextFixture : public TestSupport::EngineFixture {
protected:
    void Use(const std::string& folder, std::string_view language) {
        Unuse();
        if (!folder.empty()) {
            _mounted = kTables + "/" + folder;
            ASSERT_TRUE(Engine::Resources::Mount(_mounted));
        }
        Quillmoor::SystemLanguage::SetOverride(language);
        Engine::Resources::Clear();
        Quillmoor::TextData::ClearCache();
    }
    void SetUp() override {
        EngineFixture::SetUp();
        // The game's own tables live in the base content; these tests see
        // only the tables they mount.
        _hidden = Engine::Resources::SearchPath();
        for (const std::string& dir : _hidden) Engine::Resources::Unmount(dir);
        Use("Game", "ja");
    }
    void TearDown() override {
        Unuse();
        for (auto it = _hidden.rbegin(); it != _hidden.rend(); ++it) Engine::Resources::Mount(*it);
        _hidden.clear();
        Quillmoor::SystemLanguage::ClearOverride();
        Engine::Resources::Clear();
        Quillmoor::TextData::ClearCache();
        EngineFixture::TearDown();
    }

private:
    void Unuse() {
        if (!_mounted.empty()) Engine::Resources::Unmount(_mounted);
        _mounted.clear();
    }
    std::string _mounted;
    std::vector<std::string> _hidden;
};

}  // namespace TextTests
