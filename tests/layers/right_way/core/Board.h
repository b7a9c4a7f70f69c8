/*
 * Brings in one engine and one gameplay header and declares an empty type.
 */
#pragma once
#include "engine/core/Clock.h"
#include "gameplay/Score.h"
namespace Vornik {
struct Board {};
}  // namespace Vornik
