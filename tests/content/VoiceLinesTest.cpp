/*
 * Checks that the voices the game can play, the clips on disk and the list of readings agree. The
 * voices are gathered from the game's own message and talk tables, the readings from a
 * tab-separated file, and both are keyed by voice number so that they can be compared in each
 * direction. Problems in the file are collected as text while reading goes on, so one run shows
 * them all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "screens/Roushi.h"
#include "screens/TalkPanel.h"
#include "ui/TextData.h"

namespace fs = std::filesystem;

namespace {

fs::path SourceRoot() {
    if (const char* content = std::getenv("VORNIK_CONTENT"); content && *content)
        return fs::path(content).lexically_normal().parent_path();
    return fs::path(VORNIK_SOURCE_DIR);
}

struct Reading {
    std::string key;
    std::string kana;
};

// tools/voice_lines.tsv: number, text key ("-" for none), kana reading.
std::map<int, Reading> ReadVoiceLines(std::string& problems) {
    std::map<int, Reading> lines;
    std::ifstream in(SourceRoot() / "tools" / "voice_lines.tsv");
    if (!in) problems += "tools/voice_lines.tsv cannot be read\n";
    std::string line;
    // The loop header does the counting, so skipped comments and blank lines are included and the
    // reported numbers match the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string id, key, kana;
        // The columns must be read in this order. The last read has no tab delimiter, so the
        // reading takes the rest of the line.
        if (!std::getline(cols, id, '\t') || !std::getline(cols, key, '\t') || !std::getline(cols, kana) ||
            kana.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
            problems += "voice_lines.tsv:" + std::to_string(number) + ": expected number, key and kana\n";
            continue;
        }
        // emplace keeps the first entry when a number is repeated.
        if (!lines.emplace(std::stoi(id), Reading{key, kana}).second)
            problems += "voice_lines.tsv:" + std::to_string(number) + ": voice " + id + " listed twice\n";
    }
    return lines;
}

// Every voice the game plays, with the text key shown with it ("" for none).
std::map<int, std::string> VoicesPlayed() {
    std::map<int, std::string> voices{{3001, ""}};  // the start call has no line on screen
    // A voiceId of 0 means a line without a voice. A voice used by several lines keeps the key of
    // the last one visited.
    for (const auto& [type, infos] : Vornik::Roushi::messageTable)
        for (const auto& info : infos)
            if (info.voiceId != 0) voices[info.voiceId] = info.messageId;
    for (const auto& talk : Vornik::TalkPanel::talks())
        for (const auto& line : talk.messages)
            if (line.voiceId != 0) voices[line.voiceId] = line.messageId;
    return voices;
}

TEST(VoiceLinesTest, EveryVoicePlayedHasAClipAndAReadingOfItsLine) {
    std::string problems;
    const auto readings = ReadVoiceLines(problems);
    EXPECT_TRUE(problems.empty()) << problems;
    const auto voices = VoicesPlayed();
    // Guards against tables that come up nearly empty, which would leave the loop little to check.
    ASSERT_GT(voices.size(), 30u);  // the master's lines and the talks
    for (const auto& [id, key] : voices) {
        const std::string name = std::to_string(id);
        EXPECT_TRUE(fs::exists(SourceRoot() / "content" / "Sounds" / "Voice" / (name + ".ogg")))
            << "no clip Sounds/Voice/" << name;
        const auto it = readings.find(id);
        if (it == readings.end()) {
            ADD_FAILURE() << "voice " << name << " has no reading in tools/voice_lines.tsv";
            continue;
        }
        // The reading is of the line shown with the voice, so a changed key
        // means the clip says something else.
        EXPECT_EQ(it->second.key, key.empty() ? "-" : key) << "voice " << name;
    }
    // The opposite direction: finds readings left behind for voices that are no longer used.
    for (const auto& [id, reading] : readings)
        EXPECT_TRUE(voices.count(id)) << "voice " << id << " is read but never played";
}

}  // namespace
