#pragma once

namespace Engine {

class PlayableBehaviour;
class PlayableGraph;

// A handle to one node of a PlayableGraph; empty by default and once the
// graph is cleared.
class Playable {
public:
    Playable() = default;

    bool IsValid() const;
    int GetInputCount() const;
    Playable GetInput(int port) const;
    float GetInputWeight(int port) const;
    void SetInputWeight(int port, float weight);

    PlayableBehaviour* behaviour() const;
    template <class T> T* GetBehaviour() const { return dynamic_cast<T*>(behaviour()); }

    PlayableGraph* graph() const { return _graph; }
    bool operator==(const Playable& other) const = default;

private:
    friend class PlayableGraph;
    Playable(PlayableGraph* graph, int index, unsigned generation) : _graph(graph), _index(index), _generation(generation) {}

    PlayableGraph* _graph = nullptr;
    int _index = -1;
    unsigned _generation = 0;
};

}  // namespace Engine
