// The sequence player: graph building, clip weights, the clock and the end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/sequencer/PlayableDirector.h"
#include "engine/sequencer/PlayableGraph.h"
#include "engine/sequencer/TimelineAsset.h"

using namespace Engine;

namespace {

// Counts what the player does to a clip's node.
struct Probe : PlayableBehaviour {
    // Stays at 1 after one Play(), so the graph start reaches a clip's node once and not again for
    // each port or frame.
    int started = 0;
    std::vector<double> processedAt;
    void OnGraphStart(Playable&) override { ++started; }
    void ProcessFrame(Playable&, const FrameData& info, void*) override { processedAt.push_back(info.time); }
};

// Each CreatePlayable call hands the graph the same node, which the asset also holds. The counts
// therefore outlive a dropped graph and add up if the clip is built into another one.
class ProbeClip : public PlayableAsset {
public:
    std::shared_ptr<Probe> node = std::make_shared<Probe>();
    Playable CreatePlayable(PlayableGraph& graph, GameObject*) override { return graph.Add(node, 0); }
};

// A mixer that records its ports' weights every frame.
struct WeightLog : PlayableBehaviour {
    std::vector<std::vector<float>> weights;
    void ProcessFrame(Playable& self, const FrameData&, void*) override {
        std::vector<float> w;
        // Ports follow the order of the CreateClip calls, so entry 0 is the first clip and entry 1
        // the second.
        for (int i = 0; i < self.GetInputCount(); ++i) w.push_back(self.GetInputWeight(i));
        weights.push_back(w);
    }
};

class LoggedTrack : public TrackAsset {
public:
    std::shared_ptr<WeightLog> log = std::make_shared<WeightLog>();
    Playable CreateTrackMixer(PlayableGraph& graph, GameObject*, int inputCount) override {
        return graph.Add(log, inputCount);
    }
};

class SequencerTest : public TestSupport::EngineFixture {
protected:
    // Two clips back to back, 0 to 0.5 and 0.5 to 1.0, each with full weight while it plays. The
    // timeline's duration is the end of the last clip, 1.0.
    void SetUp() override {
        timeline = std::make_shared<TimelineAsset>();
        track = timeline->CreateTrack<LoggedTrack>();
        first = std::make_shared<ProbeClip>();
        second = std::make_shared<ProbeClip>();
        track->CreateClip(first, 0.0, 0.5);
        track->CreateClip(second, 0.5, 0.5);
        director = GameObject::Create("Director")->AddComponent<PlayableDirector>();
        director->SetPlayableAsset(timeline);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Step(0.1f);
    }

    std::shared_ptr<TimelineAsset> timeline;
    std::shared_ptr<LoggedTrack> track;
    std::shared_ptr<ProbeClip> first, second;
    PlayableDirector* director = nullptr;
};

TEST_F(SequencerTest, TheGraphHasOneNodePerClipPluggedIntoItsTracksMixer) {
    director->Play();
    Playable mixer = director->GetTrackMixer(0);
    ASSERT_TRUE(mixer.IsValid());
    ASSERT_EQ(mixer.GetInputCount(), 2);
    EXPECT_EQ(mixer.GetInput(0).behaviour(), first->node.get());
    EXPECT_EQ(mixer.GetInput(1).behaviour(), second->node.get());
    EXPECT_EQ(first->node->started, 1);
    EXPECT_DOUBLE_EQ(timeline->duration(), 1.0);
}

TEST_F(SequencerTest, OnlyThePlayingClipHasWeightAndIsProcessed) {
    director->Play();
    Frames(3);  // 0.1, 0.2, 0.3
    // SetTime moves the clock without evaluating the graph: three frames before it and one after
    // it give four logged entries, not five.
    director->SetTime(0.65);
    Frames(1);  // 0.75
    ASSERT_EQ(track->log->weights.size(), 4u);
    EXPECT_EQ(track->log->weights[0], (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(track->log->weights[3], (std::vector<float>{0.0f, 1.0f}));
    // A clip at weight 0 is skipped altogether, so the first node misses the frame at 0.75 and the
    // second misses the three before it.
    EXPECT_EQ(first->node->processedAt.size(), 3u);
    ASSERT_EQ(second->node->processedAt.size(), 1u);
    // The step is a float 0.1 added to a double clock, so the time is close to 0.75 but not
    // exactly equal.
    EXPECT_NEAR(second->node->processedAt[0], 0.75, 1e-6);
}

TEST_F(SequencerTest, PlayingPastTheEndStopsThere) {
    director->Play();
    // 1.5 s of frames against a duration of 1.0. The clock is held at exactly the duration, and
    // the last evaluation happens there.
    Frames(15);
    EXPECT_FALSE(director->isPlaying());
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    EXPECT_EQ(track->log->weights.back(), (std::vector<float>{0.0f, 0.0f})) << "a clip ends before its end time";
}

TEST_F(SequencerTest, StopRewindsAndDropsTheGraph) {
    director->Play();
    Frames(2);
    // Kept across Stop() to show that handles taken earlier turn invalid along with the graph.
    Playable old = director->GetTrackMixer(0);
    director->Stop();
    EXPECT_DOUBLE_EQ(director->time(), 0.0);
    EXPECT_FALSE(old.IsValid());
    EXPECT_FALSE(director->GetTrackMixer(0).IsValid());
}

TEST_F(SequencerTest, ConnectingToAMissingPortOrAnotherGraphFails) {
    PlayableGraph graph, other;
    Playable a = graph.Create<PlayableBehaviour>(1);
    Playable b = graph.Create<PlayableBehaviour>(0);
    Playable c = other.Create<PlayableBehaviour>(0);
    // Node a has one input, so port 0 is its only valid port and 1 is already out of range.
    EXPECT_THROW(graph.Connect(b, a, 1), std::out_of_range);
    EXPECT_THROW(graph.Connect(c, a, 0), std::invalid_argument);
    EXPECT_THROW(track->CreateClip(first, -1.0, 1.0), std::invalid_argument);
}

}  // namespace
