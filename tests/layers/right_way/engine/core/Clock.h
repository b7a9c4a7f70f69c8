#pragma once
namespace Engine {
struct Clock {};
}  // namespace Engine
