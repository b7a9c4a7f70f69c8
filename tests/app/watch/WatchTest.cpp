// Watching recorded runs: a game recorded by the real program and watched
// through the watch screen goes through the same game events at the same frames
// of play; watching touches none of the viewer's save data and records
// nothing; a damaged run is refused with a message; closing at any point of
// the watched game leaves nothing of it running.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/VornikBot.h"
#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ReplayClick.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/RunWatchBackend.h"
#include "engine/platform/Screen.h"
#include "engine/routine/Routines.h"
#include "engine/save/SaveStore.h"
#include "engine/tween/Tweens.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraBase.h"
#include "screens/MainStateWatch.h"
#include "screens/MainStateTitle.h"
#include "screens/WatchPanel.h"
#include "services/UrlOpener.h"
#include "ui/SystemLanguage.h"
#include "ui/DialogPanel.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"
#include "engine/ui/RectTransformUtility.h"

using namespace VornikTest;
using Vornik::MainStateWatch;

namespace {

// The recordings are made with this seed. The program that watches them is given none, so the same
// game can come out only if the run brings what it needs.
constexpr unsigned kSeed = 7;
// The same set serves two purposes: it picks the events that a recording and its playback must
// share, and it shows that nothing of a watched game happens after it was closed.
const std::set<std::string> kGameEvents = {"stack", "chop", "shodan", "result", "roushi"};

// The string is used as a plain container of bytes and may hold zeros. A missing file gives an
// empty string, which the tests look for before they go on.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A whole game of tests/data/replays/ played by the program with --record.
struct Recorded {
    // The folder also keeps the player's save data under "save", which the save data test reads
    // afterwards.
    std::string dir;
    std::string run;  // the recorded run's bytes
    std::vector<Json> trace;
};

const Recorded& Record(const std::string& name) {
    // Playing a whole game takes long, so each script is played once per test process and kept.
    // References into a map stay valid when more entries are added, so a caller may hold one game
    // while another is recorded. A recording that failed is kept as well, and each caller checks
    // the run itself.
    static std::map<std::string, Recorded> done;
    if (auto it = done.find(name); it != done.end()) return it->second;
    Recorded r;
    r.dir = TempDir("record-" + name);
    const std::string script = std::string(VORNIK_SOURCE_DIR) + "/tests/data/replays/" + name + ".jsonl";
    ProgramResult p = RunProgram("--headless --seed " + std::to_string(kSeed) + " --save-dir " + r.dir + "/save --replay " +
                                     script + " --record " + r.dir + "/run.vrun --trace " + r.dir + "/trace.jsonl",
                                 r.dir);
    EXPECT_EQ(p.code, 0) << p.output;
    r.run = ReadText(r.dir + "/run.vrun");
    r.trace = ReadTrace(r.dir + "/trace.jsonl");
    return done.emplace(name, std::move(r)).first->second;
}

// The game's own events from the frame play began, with their frame counted
// from there: the same game has the same list whatever came before it.
std::vector<Json> GameEvents(const std::vector<Json>& trace) {
    std::vector<Json> out;
    long start = -1;
    for (const Json& e : trace) {
        // Events before play begins are dropped, since start is still negative. If play begins at
        // frame 400, a chop at frame 460 is listed at frame 60, however long the title or the
        // opening of the watch screen took.
        if (e["event"] == "state" && e["name"] == "MainStatePlaying") start = e["frame"].get<long>();
        if (start < 0 || !kGameEvents.count(e["event"].get<std::string>())) continue;
        Json copy = e;
        copy.erase("t");
        copy["frame"] = e["frame"].get<long>() - start;
        out.push_back(copy);
    }
    return out;
}

// The order of the trace is kept, so an index into the answer is the first, second or third such
// event of the session.
std::vector<Json> Events(const std::vector<Json>& trace, const std::string& name) {
    std::vector<Json> out;
    for (const Json& e : trace)
        if (e["event"] == name) out.push_back(e);
    return out;
}

// Every row of every table of a save folder's SQLite files, and the files' names.
std::string DumpSaveFolder(const std::string& dir) {
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        // The name is written for each entry, whatever its kind, so a file that appears or goes
        // away changes the dump even when it is not a database.
        out += entry.path().filename().string() + "\n";
        if (entry.path().extension() != ".db") continue;
        sqlite3* db = nullptr;
        // Opening for reading only keeps the dump itself from changing or creating save data.
        // SQLite can hand out a handle even when opening fails, so that path closes it too.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            out += "(cannot open)\n";
            continue;
        }
        std::vector<std::string> tables;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const std::string& table : tables) {
            // Rows have no fixed order of their own, so they are sorted by their first column. The
            // quotes let a table have a name that would otherwise not parse.
            sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY 1").c_str(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                // A row becomes one line, the table's name and then its values, so a test can
                // search for a piece such as "isOpenSurvival bool 1".
                out += table + ":";
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    // The text belongs to SQLite and lasts only until the next step, so it is
                    // copied into the dump at once. A null pointer here stands for an SQL NULL and
                    // is written as that word.
                    const unsigned char* v = sqlite3_column_text(st, c);
                    out += std::string(" ") + (v ? reinterpret_cast<const char*>(v) : "NULL");
                }
                out += "\n";
            }
            // Statements must be finalized before the database is closed, as sqlite3_close refuses
            // while one is still open.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    return out;
}

// --- the program's --watch ------------------------------------------------------

class WatchProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(WatchProgram, WatchingARecordedGameGoesThroughTheSameGame) {
    const Recorded& original = Record(GetParam());
    ASSERT_FALSE(original.run.empty());
    const std::string dir = TempDir(std::string("watch-") + GetParam());
    // The run is copied into a folder of its own with new save data, and no seed is passed, so
    // nothing of the recording session except these bytes can help the playback.
    WriteText(dir + "/run.vrun", original.run);
    ProgramResult p = RunProgram("--headless --save-dir " + dir + "/save --watch " + dir +
                                     "/run.vrun --watch-name Taro --trace " + dir + "/trace.jsonl",
                                 dir);
    ASSERT_EQ(p.code, 0) << p.output;
    const std::vector<Json> watched = ReadTrace(dir + "/trace.jsonl");

    const std::vector<Json> expected = GameEvents(original.trace);
    const std::vector<Json> got = GameEvents(watched);
    // The recorded game must have reached its result. Otherwise two lists that stop early could
    // agree without proving a whole game.
    ASSERT_FALSE(Events(expected, "result").empty());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "event " << i;

    // The watch screen opened with the name, showed the end and closed (headless, by itself).
    const auto watchLines = Events(watched, "watch");
    // Exactly three lines are wanted, because the checks below go by position: opened, then ended,
    // then closed.
    ASSERT_EQ(watchLines.size(), 3u);
    EXPECT_EQ(watchLines[0]["action"], "open");
    EXPECT_EQ(watchLines[0]["name"], "Taro");
    // The score stands in the opening line, before the first frame is played, and must already be
    // the one that the recorded game reached.
    EXPECT_EQ(watchLines[0]["score"], Events(expected, "result")[0]["score"]);
    EXPECT_EQ(watchLines[1]["action"], "ended");
    EXPECT_EQ(watchLines[2]["action"], "closed");
    EXPECT_EQ(Events(watched, "state").back()["name"], "MainStateTitle");
    // No result state: the watched game's result is the watch screen's.
    for (const Json& e : Events(watched, "state")) EXPECT_NE(e["name"], "MainStateResult");
    // Someone else's chops do not vibrate the viewer's phone, though they did the player's.
    EXPECT_FALSE(Events(original.trace, "vibrate").empty());
    EXPECT_TRUE(Events(watched, "vibrate").empty()) << Events(watched, "vibrate").size() << " vibrations";
}

// The names are those of the replay scripts that Record plays. The first two are used again by
// later tests, which find them already recorded when they run in the same process.
INSTANTIATE_TEST_SUITE_P(RecordedGames, WatchProgram, ::testing::Values("choiwari", "timeattack", "survival-long"));

TEST(WatchProgramSaveData, WatchingTouchesNoSaveDataAndRecordsNoRun) {
    // A TimeAttack game above the unlock score: played, it opens Survival.
    const Recorded& original = Record("timeattack");
    ASSERT_GT(Events(original.trace, "result").at(0)["score"].get<int>(), 349999);
    // This shows that playing the game really did open Survival in the player's save data. Without
    // it, finding the viewer's data unchanged would prove little.
    ASSERT_NE(DumpSaveFolder(original.dir + "/save").find("isOpenSurvival bool 1"), std::string::npos);

    // The viewer's own save data: made by a program that only started.
    const std::string dir = TempDir("watch-save");
    ASSERT_EQ(RunProgram("--headless --save-dir " + dir + "/save --frames 30", dir).code, 0);
    const std::string before = DumpSaveFolder(dir + "/save");
    // The viewer must start with Survival closed, so that an unlock leaking out of the watched
    // game would show as a difference in the dump.
    ASSERT_NE(before.find("isOpenSurvival bool 0"), std::string::npos) << before;

    WriteText(dir + "/run.vrun", original.run);
    // Recording is asked for together with watching on purpose. Neither the named file nor one
    // with ".part" added to its name may exist afterwards.
    ProgramResult p = RunProgram("--headless --save-dir " + dir + "/save --watch " + dir + "/run.vrun --record " + dir +
                                     "/own.vrun --trace " + dir + "/trace.jsonl",
                                 dir);
    ASSERT_EQ(p.code, 0) << p.output;
    // The watched game has to be seen to its end, since the result is the moment at which a score
    // would be saved.
    ASSERT_EQ(Events(ReadTrace(dir + "/trace.jsonl"), "watch").at(1)["action"], "ended");
    EXPECT_EQ(DumpSaveFolder(dir + "/save"), before);
    EXPECT_FALSE(std::filesystem::exists(dir + "/own.vrun"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/own.vrun.part"));
}

// A run made unreadable or unplayable in each way the watch screen must refuse.
struct Damage {
    const char* name;
    // This is a plain function pointer, so the lambdas in the table cannot capture anything and
    // work from the bytes they are given.
    std::string (*make)(const std::string& run);
    const char* message;
};

// The bytes are decoded, changed and encoded again, so the run stays well formed and must be
// refused for what it says. The other entries damage the bytes directly.
std::string Reencoded(const std::string& bytes, void (*change)(Engine::RunRecording&)) {
    Engine::RunRecording run =
        Engine::RunRecording::Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    change(run);
    const auto out = run.Encode();
    return std::string(out.begin(), out.end());
}

const Damage kDamages[] = {
    {"empty", [](const std::string&) { return std::string(); }, "Watch.Malformed"},
    {"not a run", [](const std::string&) { return std::string("GIF89a this is no run at all"); }, "Watch.Malformed"},
    {"cut short", [](const std::string& r) { return r.substr(0, r.size() / 2); }, "Watch.Malformed"},
    {"flipped byte",
     [](const std::string& r) {
         std::string d = r;
         // Flipping one bit is certain to change the byte whatever it was: 0x41 becomes 0x61 and
         // 0x61 becomes 0x41. The length stays the same, so the refusal cannot come from a short
         // file.
         d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x20);
         return d;
     },
     "Watch.Malformed"},
    {"other version",
     [](const std::string& r) {
         std::string d = r;
         // The version stands at index 4. This case has a message of its own, so a run from
         // another version is not reported as a broken one.
         d[4] = 9;
         return d;
     },
     "Watch.WrongVersion"},
    {"unknown mode", [](const std::string& r) { return Reencoded(r, [](Engine::RunRecording& run) { run.mode = 9; }); },
     "Watch.Malformed"},
    {"no result",
     [](const std::string& r) { return Reencoded(r, [](Engine::RunRecording& run) { run.hasResult = false; }); },
     "Watch.Malformed"},
};

TEST(WatchProgramDamagedRuns, AreRefusedWithAMessageAndCloseCleanly) {
    const Recorded& original = Record("choiwari");
    ASSERT_FALSE(original.run.empty());
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const std::string dir = TempDir("damaged");
        WriteText(dir + "/run.vrun", damage.make(original.run));
        ProgramResult p =
            RunProgram("--headless --save-dir " + dir + "/save --watch " + dir + "/run.vrun --trace " + dir + "/trace.jsonl", dir);
        // A refused run is an answer to the viewer and not a failure of the program, so the exit
        // code is 0. A file that cannot be opened at all ends with 1, as the flag test below
        // checks.
        ASSERT_EQ(p.code, 0) << p.output;
        const auto trace = ReadTrace(dir + "/trace.jsonl");
        const auto watchLines = Events(trace, "watch");
        ASSERT_EQ(watchLines.size(), 3u);
        EXPECT_EQ(watchLines[1]["action"], "refused");
        EXPECT_EQ(watchLines[1]["message"], damage.message);
        EXPECT_EQ(watchLines[2]["action"], "closed");
        // The refusal must come before play starts: a bad run may not get as far as the playing
        // state and then stop there.
        for (const Json& e : Events(trace, "state")) EXPECT_NE(e["name"], "MainStatePlaying");
        EXPECT_EQ(Events(trace, "state").back()["name"], "MainStateTitle");
    }
}

TEST(WatchProgramFlags, AMissingFileIsAnError) {
    const std::string dir = TempDir("watch-missing");
    ProgramResult p = RunProgram("--headless --save-dir " + dir + "/save --watch " + dir + "/nothing.vrun", dir);
    EXPECT_EQ(p.code, 1);
    EXPECT_NE(p.output.find("flag '--watch': cannot open"), std::string::npos) << p.output;
}

// --- in one process: closing in the middle ------------------------------------

// The game as the program runs it, headless, in this process, with its trace
// kept in memory.
class GameInProcess {
public:
    explicit GameInProcess(const std::string& saveDir, const char* language = "ja",
                           std::optional<Engine::Rect> safeArea = std::nullopt) {
        // World, input and screen are global and may still hold what an earlier test left, so they
        // are cleared before anything is set. The save folder, seed and language are then chosen
        // before the scene loads, so the game starts with them.
        Engine::World::Reset();
        Engine::Input::Reset();
        Engine::Screen::Reset();
        if (safeArea) Engine::Screen::SetSafeArea(*safeArea);
        Engine::SaveStore::SetDirectoryOverride(saveDir);
        Engine::AudioDevice::SetSilent(true);
        Engine::Random::InitState(kSeed);
        Quillmoor::SystemLanguage::SetOverride(language);
        Quillmoor::TextData::ClearCache();
        Quillmoor::UrlOpener::SetHandler([](const std::string&) { return true; });
        // The sink keeps a pointer to this object, so the object must stay where it is until the
        // destructor closes the trace.
        Engine::Trace::SetSink([this](const nlohmann::json& line) { trace.push_back(line); });
        app = std::make_unique<Engine::Application>(std::make_unique<Engine::HeadlessBackend>(1.0f / 60.0f));
        Vornik::GameSetup::RegisterAll();
        if (!Engine::SceneManager::LoadScene("Main")) throw std::runtime_error("cannot load Scenes/Main");
        // The title must have been up for 90 frames, a second and a half, so that its opening
        // movements do not disturb the counts taken by the tests. The limit of 600 frames ends the
        // wait if the title never comes; settled then stays below 90.
        for (int frame = 0; frame < 600 && settled < 90; ++frame) {
            app->RunFrame();
            // The object is looked for again after each frame until it is found, and the pointer
            // is kept from then on.
            if (!main) main = Engine::World::Get().FindObjectOfType<Vornik::Main>();
            if (main && main->IsState<Vornik::MainStateTitle>()) ++settled;
        }
    }
    ~GameInProcess() {
        // The application goes first, while the world it runs is still there, and the trace is
        // closed before the vector that it writes to goes away. The rest puts the global settings
        // back for the next test. If a test has already reset the application, this line does
        // nothing.
        app.reset();
        Engine::Trace::Close();
        Engine::World::Reset();
        Engine::Input::Reset();
        Engine::Screen::Reset();
        Engine::SaveStore::SetDirectoryOverride({});
        Quillmoor::SystemLanguage::ClearOverride();
        Quillmoor::UrlOpener::SetHandler(nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->RunFrame();
    }
    // Null until the main object has been found. The watch screen is reached as a component of
    // that object.
    MainStateWatch* watchState() const { return main ? main->GetComponent<MainStateWatch>() : nullptr; }

    std::unique_ptr<Engine::Application> app;
    // Owned by the world, so it must not be used once the world has been reset.
    Vornik::Main* main = nullptr;
    int settled = 0;
    std::vector<nlohmann::json> trace;
};

int LiveStacks() {
    int n = 0;
    Engine::World::Get().ForEachObject([&](Engine::GameObject* o) {
        // Inactive objects, such as those waiting in a pool, do not count. An object with both
        // components is counted once.
        if (o->activeInHierarchy() && (o->GetComponent<Vornik::KawaraBase>() || o->GetComponent<Vornik::Kawara>())) ++n;
    });
    return n;
}

TEST(WatchInProcess, ClosingAtAnyPointLeavesNothingOfTheWatchedGame) {
    const Recorded& original = Record("timeattack");
    ASSERT_FALSE(original.run.empty());
    // Frames after opening: the camera's approach, chopping, inside the first
    // bonus (slow motion), the end's talk and fade, and after the end.
    // The run's frames begin two frames after opening.
    const int end = 2 + static_cast<int>(Engine::RunRecording::Decode(
                                              std::span(reinterpret_cast<const std::uint8_t*>(original.run.data()),
                                                        original.run.size()))
                                              .frames.size());
    struct Point {
        const char* name;
        int frames;
    };
    const Point points[] = {{"approach", 30},        {"chopping", 500},       {"bonus", 1250},
                            {"end talk", end - 120}, {"end fade", end - 20}, {"ended", end + 30}};
    for (const Point& point : points) {
        SCOPED_TRACE(point.name);
        GameInProcess game(TempDir("close"));
        ASSERT_EQ(game.settled, 90);
        // The title has movements and routines of its own, so the counts after closing are
        // compared with these and not with zero.
        const std::size_t tweensAtTitle = Engine::Tweens::Count();
        const std::size_t routinesAtTitle = Engine::Routines::Count();
        const int stacksAtTitle = LiveStacks();
        int closed = 0;
        MainStateWatch::Open(original.run, "Taro", 417000.0, [&] { ++closed; });
        game.Frames(point.frames);
        // At least one frame of the run must have been played. Otherwise closing would interrupt
        // nothing and the checks below would pass without meaning.
        ASSERT_GT(game.watchState()->framesPlayed(), 0u);
        const bool ended = game.watchState()->phase() == MainStateWatch::Phase::Ended;
        EXPECT_EQ(ended, point.frames >= end);
        // Of the points in the table just "bonus", at frame 1250, lies in this range. The slowed
        // time proves that the point falls inside the bonus, and gives the later check for a time
        // scale of 1 something to restore.
        if (point.frames > 1100 && point.frames < 1300) {
            EXPECT_LT(Engine::Time::timeScale(), 1.0f);
        }

        // The viewer taps the close button, as a finger would.
        Engine::ReplayClick::Queue("WatchPanel._closeButton");
        game.Frames(1);
        EXPECT_EQ(closed, 1);
        // Taken after the frame that handled the tap, so events from here on come from after the
        // closing.
        const std::size_t closedAt = game.trace.size();
        ASSERT_TRUE(game.main->IsState<Vornik::MainStateTitle>());
        EXPECT_FALSE(MainStateWatch::watching());
        // While a run is watched the application is driven by a backend that plays it. The cast
        // gives null once another backend is in its place.
        EXPECT_EQ(dynamic_cast<Engine::RunWatchBackend*>(&game.app->backend()), nullptr);
        EXPECT_EQ(Engine::Time::timeScale(), 1.0f);

        // Ten more seconds give a forgotten timer, movement or routine time to show itself. The
        // callback is checked again afterwards, as it must not come a second time.
        game.Frames(600);
        EXPECT_EQ(closed, 1);
        for (std::size_t i = closedAt; i < game.trace.size(); ++i)
            EXPECT_FALSE(kGameEvents.count(game.trace[i]["event"].get<std::string>())) << game.trace[i].dump();
        EXPECT_EQ(LiveStacks(), stacksAtTitle);
        EXPECT_EQ(Engine::Tweens::Count(), tweensAtTitle);
        EXPECT_EQ(Engine::Routines::Count(), routinesAtTitle);
        // The watched game scores high enough to open Survival. The unlock must not reach the
        // running program either, even if it was not saved.
        EXPECT_FALSE(game.main->isOpenSurvival());
    }
}

// The screen rectangle of an interface element, in pixels.
Engine::Rect ScreenRect(const Engine::RectTransform* rect) {
    Engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    // Corners 0 and 2 lie opposite each other, so two points give the whole rectangle. Taking the
    // smaller coordinates and the absolute differences works whichever of the two is lower or
    // further left.
    const Engine::Vector2 a = Engine::UI::RectTransformUtility::WorldToScreenPoint(c[0]);
    const Engine::Vector2 b = Engine::UI::RectTransformUtility::WorldToScreenPoint(c[2]);
    return Engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool Inside(const Engine::Rect& inner, const Engine::Rect& outer) {
    // Half a pixel is allowed for rounding: against an outer edge at 540, an inner edge at 540.4
    // passes and one at 540.6 does not.
    constexpr float kSlack = 0.5f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// Every line of a label within its rectangle's width.
void ExpectFits(Quillmoor::UiTextBase* label, const std::string& what) {
    ASSERT_NE(label, nullptr) << what;
    // The layout is made anew for the current text before it is measured, so a text set just
    // before is not judged by the lines of the previous one.
    label->Rebuild();
    const auto& layout = label->layout();
    ASSERT_GT(layout.lineCount(), 0) << what << ": nothing laid out (no font?)";
    const Engine::Rect rect = label->rectTransform()->rect();
    for (const auto& line : layout.lines()) EXPECT_LE(line.width, rect.width + 0.5f) << what << ": " << label->text();
    // A one-line label stays on one line; a wrapped one keeps its lines (at
    // about 1.3 em each) inside its height.
    if (!label->wordWrap()) {
        EXPECT_EQ(layout.lineCount(), 1) << what << ": " << label->text();
        return;
    }
    // Two lines at a font size of 30 and a line spacing of 1 need 2 * 30 * 1.3 = 78, so a
    // rectangle of 77.5 or more passes.
    const float height = static_cast<float>(layout.lineCount()) * label->fontSize() * 1.3f * label->lineSpacing();
    EXPECT_LE(height, rect.height + 0.5f) << what << ": " << layout.lineCount() << " lines of " << label->text();
}

TEST(WatchInProcess, TheOverlayFitsAPhoneInsideItsSafeAreaInBothLanguages) {
    const Recorded& original = Record("choiwari");
    ASSERT_FALSE(original.run.empty());
    // A 540 x 1170 phone with a notch above and a home bar below (origin lower left).
    const Engine::Rect safe(0.0f, 40.0f, 540.0f, 1060.0f);
    // Both names have twelve wide characters, full-width ones for Japanese and the broad W for
    // English, to press on the width of the label.
    const char* const names[][2] = {{"ja", "寿限無寿限無五劫の擦り切"}, {"en", "WWWWWWWWWWWW"}};
    for (const auto& [language, name] : names) {
        SCOPED_TRACE(language);
        GameInProcess game(TempDir("layout"), language, safe);
        // The numbers of this test hold for this screen size, so it is checked first rather than
        // taken for granted.
        ASSERT_EQ(Engine::Screen::width(), 540);
        ASSERT_EQ(Engine::Screen::height(), 1170);
        // The score of nine digits is there to make its label long. No callback is given, so the
        // Close at the end of the loop runs without one.
        MainStateWatch::Open(original.run, name, 999999999.0, nullptr);
        game.Frames(3);
        Vornik::WatchPanel* panel = game.watchState()->panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->nameText()->text(), name);
        ExpectFits(panel->nameText(), "name");
        ExpectFits(panel->scoreText(), "score");
        for (auto* label : {panel->nameText(), panel->scoreText()})
            EXPECT_TRUE(Inside(ScreenRect(label->rectTransform()), safe));
        const Engine::Rect close = ScreenRect(panel->closeButton());
        EXPECT_TRUE(Inside(close, safe));
        // The close button is big enough for a thumb (about 7 mm on a phone of 540 pixels across).
        EXPECT_GE(close.width, 88.0f);
        EXPECT_GE(close.height, 44.0f);
        // The right edge of the name must end at or before the left edge of the close button, or
        // the two would overlap.
        EXPECT_LE(ScreenRect(panel->nameText()->rectTransform()).x + ScreenRect(panel->nameText()->rectTransform()).width,
                  close.x);
        // The messages are shown directly on the panel, so their size can be checked without
        // bringing about the situation that each of them reports.
        for (const char* key : {"Watch.Ended", "Watch.Malformed", "Watch.WrongVersion", "Watch.Unavailable"}) {
            panel->ShowMessage(Quillmoor::TextData::Get(key));
            game.Frames(1);
            ExpectFits(panel->messageLabel(), key);
            EXPECT_TRUE(Inside(ScreenRect(panel->messageLabel()->rectTransform()), safe));
        }
        game.watchState()->Close();
    }
}

TEST(WatchInProcess, TheProgramEndingMidRunLeavesNothingBehind) {
    // The window closed while a run is watched: the application and its
    // backends go first, then the world with the watch screen.
    const Recorded& original = Record("choiwari");
    ASSERT_FALSE(original.run.empty());
    // Declared outside the block, so it can still be read after the game and its destructor are
    // gone, and a late call would be counted too.
    int closed = 0;
    {
        GameInProcess game(TempDir("quit"));
        MainStateWatch::Open(original.run, "Taro", 1.0, [&] { ++closed; });
        game.Frames(200);
        ASSERT_TRUE(MainStateWatch::watching());
        // The playing backend must be in place at this point, or the teardown below would not be
        // that of a watched run.
        ASSERT_NE(dynamic_cast<Engine::RunWatchBackend*>(&game.app->backend()), nullptr);
        // The order is the one described above: the watch screen is taken down with the world when
        // there is no application left to hand its backend back to. The destructor later repeats
        // both resets, so they must also work a second time.
        game.app.reset();
        Engine::World::Reset();
        EXPECT_FALSE(MainStateWatch::watching());
        // No run may still count as begun once the world is gone; -1 is the value for that.
        EXPECT_EQ(Engine::RunRecorder::beganAtFrame(), -1);
    }
    // Nobody closed it: the program did.
    EXPECT_EQ(closed, 0);
}

TEST(WatchInProcess, TheViewersFocusGoingDoesNotPauseTheWatchedGame) {
    // The viewer switches to another window in the middle of a watched game
    // and back: the game was not the viewer's to pause, and plays on to the
    // recorded end.
    const Recorded& original = Record("choiwari");
    ASSERT_FALSE(original.run.empty());
    GameInProcess game(TempDir("focus"));
    MainStateWatch::Open(original.run, "Taro", 1.0, nullptr);
    game.Frames(600);
    Engine::Application::SetFocused(false);
    game.Frames(120);
    Engine::Application::SetFocused(true);
    // The wait is limited to 60 * 240 = 14400 frames, four minutes of play, so a game that stays
    // paused fails the next check instead of hanging the test.
    for (int i = 0; i < 60 * 240 && game.watchState()->phase() == MainStateWatch::Phase::Watching; ++i) game.Frames(1);
    EXPECT_EQ(game.watchState()->phase(), MainStateWatch::Phase::Ended);
    EXPECT_TRUE(Events(game.trace, "pause").empty());
    const auto expected = GameEvents(original.trace);
    const auto got = GameEvents(game.trace);
    // The frames are part of the comparison, so even a short halt while the focus was away would
    // shift the later events and show here.
    EXPECT_EQ(got, expected);
    game.watchState()->Close();
}

TEST(WatchInProcess, TheViewersBackKeyClosesItAndNothingElse) {
    const Recorded& original = Record("choiwari");
    ASSERT_FALSE(original.run.empty());
    const int end = 2 + static_cast<int>(Engine::RunRecording::Decode(
                                              std::span(reinterpret_cast<const std::uint8_t*>(original.run.data()),
                                                        original.run.size()))
                                              .frames.size());
    // The key is tried in the middle of play and again 30 frames after the end, when the screen
    // shows its closing message and waits.
    for (int frames : {300, end + 30}) {
        SCOPED_TRACE(frames);
        GameInProcess game(TempDir("back"));
        int closed = 0;
        MainStateWatch::Open(original.run, "Taro", 1.0, [&] { ++closed; });
        game.Frames(frames);
        // The press gets a frame of its own before the release, and 30 more frames follow. If the
        // title or the game also took the key, a dialog or a pause would have appeared by then.
        Engine::Input::QueueKey(Engine::KeyCode::Escape, true);
        game.Frames(1);
        Engine::Input::QueueKey(Engine::KeyCode::Escape, false);
        game.Frames(30);
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(game.main->IsState<Vornik::MainStateTitle>());
        // The same key does not go on to ask whether to quit, or to pause anything.
        for (Quillmoor::PanelBase* panel : Quillmoor::UIManager::instance()->panels())
            EXPECT_EQ(dynamic_cast<Quillmoor::DialogPanel*>(panel), nullptr);
        EXPECT_TRUE(Events(game.trace, "pause").empty());
    }
}

}  // namespace
