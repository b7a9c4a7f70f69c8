// Lyric and cut-in mesh tracks on the sequence player.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/sequencer/PlayableDirector.h"
#include "engine/sequencer/TimelineAsset.h"
#include "graphics/Timeline/CutInMeshClip.h"
#include "graphics/Timeline/CutInMeshMixerBehaviour.h"
#include "graphics/Timeline/CutInMeshTrack.h"
#include "graphics/Timeline/LyricClip.h"
#include "graphics/Timeline/LyricMixerBehaviour.h"
#include "graphics/Timeline/LyricTrack.h"

using namespace Engine;
using namespace Quillmoor;

namespace {

// Checks how two kinds of mesh track behave once a director plays them. The fixture puts a
// timeline of two authored lines on a fresh director. Tests then set a time, evaluate, and read
// the track's mixer and its inputs back from the director. The lyric mixer is compared with the
// cut-in mixer, which receives neither clips nor a director. The last test needs no timeline and
// works on a cut-in clip's points directly.
class SequencerTracksTest : public TestSupport::EngineFixture {
protected:
    // A lyric track with lines at [1, 3) and [3, 4).
    PlayableDirector* MakeLyrics() {
        auto timeline = std::make_shared<TimelineAsset>();
        auto track = timeline->CreateTrack<LyricTrack>();
        // The list order fixes the clip indices the tests rely on: "first" is 0 and "second" is 1.
        // The first clip ends at 1.0 + 2.0 = 3.0, exactly where the second starts, so the shared
        // border can be tested.
        for (auto [start, duration, line] : {std::tuple{1.0, 2.0, "first"}, std::tuple{3.0, 1.0, "second"}}) {
            auto clip = std::make_shared<LyricClip>();
            clip->behaviour->lyric = line;
            track->CreateClip(clip, start, duration);
        }
        auto* director = GameObject::Create("Player")->AddComponent<PlayableDirector>();
        director->SetPlayableAsset(timeline);
        return director;
    }
};

TEST_F(SequencerTracksTest, TheLyricMixerKnowsTheClipsAndThePlayer) {
    PlayableDirector* director = MakeLyrics();
    director->Evaluate();
    auto* mixer = director->GetTrackMixer(0).GetBehaviour<LyricMixerBehaviour>();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->Director(), director);
    ASSERT_EQ(mixer->Clips().size(), 2u);
    EXPECT_DOUBLE_EQ(mixer->Clips()[1].start, 3.0);
    // The clip's node has a fresh behaviour: the authored line stays on the clip.
    auto* node = director->GetTrackMixer(0).GetInput(0).GetBehaviour<LyricBehaviour>();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->lyric.empty());
}

TEST_F(SequencerTracksTest, AClipIsCurrentOnlyStrictlyInsideItsSpan) {
    PlayableDirector* director = MakeLyrics();
    struct Case {
        double time;
        int current;
    };
    // Both ends are exclusive. At 3.0 the first clip has just ended and the second has not yet
    // begun, so the index is -1 although the clips touch; 3.5 then gives 1.
    for (Case c : {Case{0.5, -1}, Case{1.0, -1}, Case{1.01, 0}, Case{2.99, 0}, Case{3.0, -1}, Case{3.5, 1},
                   Case{4.0, -1}}) {
        director->SetTime(c.time);
        director->Evaluate();
        auto* mixer = director->GetTrackMixer(0).GetBehaviour<LyricMixerBehaviour>();
        EXPECT_EQ(mixer->currentClipIndex(), c.current) << "at " << c.time;
    }
}

TEST_F(SequencerTracksTest, TheCutInMixerIsMadeBareAndDoesNothing) {
    auto timeline = std::make_shared<TimelineAsset>();
    auto track = timeline->CreateTrack<CutInMeshTrack>();
    track->CreateClip(std::make_shared<CutInMeshClip>(), 0.0, 1.0);
    auto* director = GameObject::Create("Player")->AddComponent<PlayableDirector>();
    director->SetPlayableAsset(timeline);
    // Half way through the only clip, so the visited count of 0 below cannot be put down to a time
    // outside the clip.
    director->SetTime(0.5);
    director->Evaluate();
    auto* mixer = director->GetTrackMixer(0).GetBehaviour<CutInMeshMixerBehaviour>();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->Director(), nullptr);
    EXPECT_TRUE(mixer->Clips().empty());
    EXPECT_EQ(mixer->visitedClipCount(), 0);
    // The clip's node is still connected as an input; only the mixer's own clip list is empty.
    EXPECT_EQ(director->GetTrackMixer(0).GetInputCount(), 1);
}

TEST_F(SequencerTracksTest, CutInPointsAreCopiedInAndOut) {
    CutInMeshClip clip;
    std::vector<Vector2> source{{0, 0}, {1, 0}, {0.5f, 1}};
    clip.SetPositions(source);
    source[0] = {9, 9};
    source.push_back({7, 7});
    ASSERT_EQ(clip.positionCount(), 3);
    EXPECT_EQ(clip.GetPosition(0), Vector2(0, 0)) << "later changes to the array do not reach the clip";

    clip.SetPosition(2, {0.5f, 2});
    std::array<Vector2, 4> out{};
    // A marker behind the clip's three points; it must survive the copy.
    out[3] = {5, 5};
    clip.GetPositions(out);
    EXPECT_EQ(out[2], Vector2(0.5f, 2));
    EXPECT_EQ(out[3], Vector2(5, 5)) << "only the first positionCount entries are written";

    // Two entries cannot hold three points, so the call throws instead of copying only a part.
    std::array<Vector2, 2> tooShort{};
    EXPECT_THROW(clip.GetPositions(tooShort), std::out_of_range);
    // Index 3 equals the point count and is the first invalid one. Indices are signed, so -1 has
    // to be refused as well.
    EXPECT_THROW(clip.GetPosition(3), std::out_of_range);
    EXPECT_THROW(clip.SetPosition(-1, {}), std::out_of_range);
}

}  // namespace
