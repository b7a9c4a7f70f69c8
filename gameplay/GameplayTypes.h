#pragma once

namespace Vornik {

// Registers the play module's component types: the play state, tiles and
// stacks, the student and the speed lines.
void RegisterGameplayTypes();

}  // namespace Vornik
