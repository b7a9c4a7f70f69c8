#pragma once
#include "engine/reflect/EnumNames.h"

namespace Quillmoor {

// The languages the interface knows. Korean has no table of its own.
enum class Language { Ja = 0, En = 1, Ko = 2 };
ENGINE_ENUM_NAMES(Language, {Language::Ja, "Ja"}, {Language::En, "En"}, {Language::Ko, "Ko"})

}  // namespace Quillmoor
