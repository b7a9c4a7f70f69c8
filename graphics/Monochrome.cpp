/*
 * Registers the weight parameter and reports the effect active above 0.
 */
#include "graphics/Monochrome.h"

namespace Quillmoor::PostProcess {

Monochrome::Monochrome() { Register(weight); }

bool Monochrome::IsActive() const { return weight.value() > 0.0f; }

}  // namespace Quillmoor::PostProcess
