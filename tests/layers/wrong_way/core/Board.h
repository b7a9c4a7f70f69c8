#pragma once
#include "gameplay/Score.h"
namespace Quillmoor {
struct Board {};
}  // namespace Quillmoor
