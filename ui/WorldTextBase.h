#pragma once
#include <string>

#include "engine/render/TextMesh.h"

namespace Quillmoor {

// Text in the scene that shows the text of its text key in the current
// language at creation. Without a key, or with a key the table lacks, it keeps
// its authored text.
class WorldTextBase : public Engine::TextMesh {
    ENGINE_COMPONENT(WorldTextBase, Engine::TextMesh)

public:
    const std::string& textKey() const { return _textKey; }
    void SetTextKey(std::string key) { _textKey = std::move(key); }

    // Shows the table's text for the key; nothing when it is empty or already shown.
    void UpdateTextFromTextData();

protected:
    void Awake() override;

private:
    std::string _textKey;

    static void DeclareFields(Engine::FieldList<WorldTextBase>& f);
};

}  // namespace Quillmoor
