#pragma once
#include <nlohmann/json_fwd.hpp>

namespace Engine {

// Content files keep their members in the order written, so dumps and
// serialised records read in declaration order. Headers that only pass JSON
// values by reference include this one; code that reads or builds them
// includes Json.h.
using Json = nlohmann::ordered_json;

}  // namespace Engine
