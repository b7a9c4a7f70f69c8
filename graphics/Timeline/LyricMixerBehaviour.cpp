#include "graphics/Timeline/LyricMixerBehaviour.h"

namespace Quillmoor {

bool LyricMixerBehaviour::IsCurrent(const Engine::TimelineClip& clip, double time) {
    // A clip of no length has no inside; its progress is not a number.
    if (!(clip.duration > 0.0)) return false;
    double progress = (time - clip.start) / clip.duration;
    return progress > 0.0 && progress < 1.0;
}

void LyricMixerBehaviour::ProcessFrame(Engine::Playable&, const Engine::FrameData&, void*) {
    _current = -1;
    Engine::PlayableDirector* director = _director.get();
    if (!director) return;
    double t = director->time();
    for (std::size_t i = 0; i < _clips.size(); ++i) {
        if (IsCurrent(_clips[i], t)) {
            _current = static_cast<int>(i);
            break;
        }
    }
}

}  // namespace Quillmoor
