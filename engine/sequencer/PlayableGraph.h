#pragma once
#include <memory>
#include <vector>

#include "engine/sequencer/Playable.h"
#include "engine/sequencer/PlayableBehaviour.h"

namespace Engine {

// The nodes a sequence player builds from its tracks: each node owns one
// behaviour and has numbered input ports, each with a weight.
class PlayableGraph {
public:
    PlayableGraph() = default;
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    // A node with a fresh T and `inputCount` empty ports.
    template <class T> Playable Create(int inputCount = 0) { return Add(std::make_shared<T>(), inputCount); }
    Playable Add(std::shared_ptr<PlayableBehaviour> behaviour, int inputCount);

    // Plugs `source` into port `port` of `destination`. Throws
    // std::out_of_range for a port the destination does not have and
    // std::invalid_argument for a node of another graph.
    void Connect(Playable source, Playable destination, int port);

    int nodeCount() const { return static_cast<int>(_nodes.size()); }
    // Drops every node; handles made before read empty afterwards.
    void Clear();

private:
    friend class Playable;
    struct Node {
        std::shared_ptr<PlayableBehaviour> behaviour;
        std::vector<int> inputs;  // node index, -1 when nothing is plugged in
        std::vector<float> weights;
    };
    const Node* Find(const Playable& p) const;
    Node* Find(const Playable& p) { return const_cast<Node*>(static_cast<const PlayableGraph*>(this)->Find(p)); }

    std::vector<Node> _nodes;
    unsigned _generation = 1;
};

}  // namespace Engine
