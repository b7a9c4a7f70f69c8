// Sequences take step lists made ahead: more sequences alive at once than
// ever before (the bonus's banner starting in the middle of a game) allocate
// nothing in that frame.
#include "CountingAllocator.h"
#include "TweenTestUtil.h"

#include <vector>

namespace Engine {
namespace {

class SequenceAllocationTest : public TweenFixture {};

TEST_F(SequenceAllocationTest, TwentyFourSequencesAliveAtOnceMakeNoStepListOfTheirOwn) {
    // The slots themselves, warm: tweens made and cleared.
    std::vector<Probe> probes(96);
    for (Probe& p : probes) Tweens::To(p.getter(), p.setter(), 1.0f, 1.0f);
    Tweens::Clear();

    long made = 0;
    {
        TestAlloc::CountAllocations count;
        for (int i = 0; i < 24; ++i) {
            Tween sequence = Tweens::Sequence();
            Probe& a = probes[static_cast<std::size_t>(2 * i)];
            Probe& b = probes[static_cast<std::size_t>(2 * i + 1)];
            sequence.Append(Tweens::To(a.getter(), a.setter(), 1.0f, 0.25f));
            sequence.Append(Tweens::To(b.getter(), b.setter(), 1.0f, 0.25f));
        }
        made = count.count();
    }
    EXPECT_EQ(made, 0);
    Frames(40);
    EXPECT_EQ(probes[0].value, 1.0f);
    EXPECT_EQ(probes[47].value, 1.0f) << "every sequence played both steps";
}

}  // namespace
}  // namespace Engine
