#pragma once
#include <string>
#include <vector>

#include "engine/reflect/FieldList.h"

namespace Vornik {

// One level of a timed game.
struct LevelData {
    ENGINE_RECORD(LevelData)
    int id = 0;
    // Points shared by the good tiles of each stack; the red tiles of a stack
    // together cost as much.
    int score = 0;
    // Stack ids in order of appearance; -1 stands for any stack, drawn at random.
    std::vector<int> kawaraSetIds;
    // Successful chops that open the Shodan bonus.
    int clearExp = 0;
    // The level after the bonus (the last level names itself).
    int nextId = 0;
    // Text key of the level's name.
    std::string levelName;
    int yellowKawaraNum = 0;
    int yellowKawaraScore = 0;

    static void DeclareFields(Engine::FieldList<LevelData>& f);
};

}  // namespace Vornik
