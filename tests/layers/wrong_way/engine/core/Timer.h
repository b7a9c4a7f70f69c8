#pragma once
#include "core/Board.h"
namespace Engine {
struct Timer {};
}  // namespace Engine
