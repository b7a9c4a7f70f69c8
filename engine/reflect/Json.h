#pragma once
#include <nlohmann/json.hpp>

#include "engine/reflect/JsonFwd.h"
