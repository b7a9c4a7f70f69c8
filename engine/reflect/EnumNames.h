#pragma once
#include <span>
#include <string_view>

namespace Engine {

// One entry of an enumeration's name table (see ENGINE_ENUM_NAMES).
template <class E> struct EnumName {
    E value;
    std::string_view name;
};

}  // namespace Engine

// Gives an enumeration names in content files and traces. At namespace scope
// next to the enum (or with `friend` in front, inside the class that holds it):
//   ENGINE_ENUM_NAMES(GameMode, {GameMode::Choiwari, "Choiwari"}, {GameMode::TimeAttack, "TimeAttack"})
// Kept apart from the field codecs so that a header declaring an enumeration
// does not pull the JSON library in.
#define ENGINE_ENUM_NAMES(Enum, ...)                                                   \
    inline std::span<const ::Engine::EnumName<Enum>> EngineEnumNames(Enum) {           \
        static constexpr ::Engine::EnumName<Enum> kNames[] = {__VA_ARGS__};            \
        return kNames;                                                                 \
    }
