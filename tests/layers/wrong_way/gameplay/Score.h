#pragma once
#include "engine/core/Clock.h"
namespace Vornik {
struct Score {};
}  // namespace Vornik
