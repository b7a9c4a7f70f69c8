#pragma once

namespace Sample {

// Builds the sample's scene in the active world.
void BuildScene();
// Prints what happened after `frames` frames.
void Report(long frames);

}  // namespace Sample
