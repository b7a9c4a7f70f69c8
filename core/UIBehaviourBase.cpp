/*
 * Caches the transform twice, the rect version staying null for plain transforms.
 */
#include "core/UIBehaviourBase.h"

namespace Quillmoor {

void UIBehaviourBase::Awake() {
    _myTransform = transform();
    _myRectTransform = dynamic_cast<Engine::RectTransform*>(transform());
}

}  // namespace Quillmoor
