/*
 * Registers the weight parameter, whose default of 0 leaves the effect inactive.
 */
#include "graphics/PostProcess/RadialLine.h"

namespace Vornik::PostProcess {

RadialLine::RadialLine() { Register(weight); }

bool RadialLine::IsActive() const { return weight.value() > 0.0f; }

}  // namespace Vornik::PostProcess
