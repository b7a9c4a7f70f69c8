#pragma once
#include "core/UIBehaviourBase.h"
#include "engine/reflect/TypeInfo.h"

namespace Quillmoor {

// The base of contents that a dialog plugs in under its contents root. The
// dialog itself calls neither hook: whoever builds the dialog receives the
// contents through the builder's onSetupContents and drives them.
class DialogContentsBase : public UIBehaviourBase {
    ENGINE_COMPONENT(DialogContentsBase, UIBehaviourBase)
public:
    virtual void Setup() {}
    virtual void OnClose() {}
};

}  // namespace Quillmoor
