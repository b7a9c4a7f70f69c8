#pragma once

namespace Vornik {

// Registers the screens module's component types: the title, tutorial and
// result states, every game panel and its parts, and the leaderboard.
void RegisterScreenTypes();

}  // namespace Vornik
