#pragma once
#include <nlohmann/json.hpp>

namespace Engine {

// Content files keep their members in the order written, so dumps and
// serialised records read in declaration order.
using Json = nlohmann::ordered_json;

}  // namespace Engine
