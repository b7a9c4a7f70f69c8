/*
 * Stores play graph nodes in one vector and links them by index, so a handle is just a graph
 * pointer, an index and a generation. Each handle call goes through Find, which rejects handles
 * from before the last Clear. Nodes are added first, then connected, and their port weights are
 * set through the handles.
 */
#include "engine/sequencer/PlayableGraph.h"

#include <stdexcept>
#include <string>

namespace Engine {

Playable PlayableGraph::Add(std::shared_ptr<PlayableBehaviour> behaviour, int inputCount) {
    if (!behaviour) throw std::invalid_argument("a play graph node needs a behaviour");
    if (inputCount < 0) throw std::invalid_argument("a play graph node cannot have a negative number of inputs");
    Node node;
    node.behaviour = std::move(behaviour);
    // Ports start unplugged (-1) with weight 0, so an input counts for nothing until its weight is
    // set.
    node.inputs.assign(static_cast<std::size_t>(inputCount), -1);
    node.weights.assign(static_cast<std::size_t>(inputCount), 0.0f);
    _nodes.push_back(std::move(node));
    return Playable(this, static_cast<int>(_nodes.size()) - 1, _generation);
}

void PlayableGraph::Connect(Playable source, Playable destination, int port) {
    // The graph pointer alone is not enough: Find also turns away handles that Clear has outdated.
    if (source.graph() != this || destination.graph() != this || !Find(source) || !Find(destination))
        throw std::invalid_argument("cannot connect nodes of another graph");
    Node& to = *Find(destination);
    if (port < 0 || port >= static_cast<int>(to.inputs.size()))
        throw std::out_of_range("no input port " + std::to_string(port) + " on this node");
    // A port holds one source, so connecting again replaces it; the port's weight stays as it was.
    to.inputs[static_cast<std::size_t>(port)] = source._index;
}

void PlayableGraph::Clear() {
    _nodes.clear();
    // Without the new generation, an old handle to index 0 would reach whichever node is added
    // first after clearing.
    ++_generation;
}

const PlayableGraph::Node* PlayableGraph::Find(const Playable& p) const {
    if (p._graph != this || p._generation != _generation || p._index < 0 ||
        p._index >= static_cast<int>(_nodes.size()))
        return nullptr;
    // The pointer goes into the vector, so it holds only until the next Add or Clear.
    return &_nodes[static_cast<std::size_t>(p._index)];
}

// The graph is dereferenced here, so it must outlive its handles.
bool Playable::IsValid() const { return _graph && _graph->Find(*this); }

int Playable::GetInputCount() const {
    const auto* n = _graph ? _graph->Find(*this) : nullptr;
    return n ? static_cast<int>(n->inputs.size()) : 0;
}

Playable Playable::GetInput(int port) const {
    const auto* n = _graph ? _graph->Find(*this) : nullptr;
    if (!n || port < 0 || port >= static_cast<int>(n->inputs.size())) return {};
    int index = n->inputs[static_cast<std::size_t>(port)];
    return index < 0 ? Playable() : Playable(_graph, index, _generation);
}

float Playable::GetInputWeight(int port) const {
    const auto* n = _graph ? _graph->Find(*this) : nullptr;
    if (!n || port < 0 || port >= static_cast<int>(n->weights.size())) return 0.0f;
    return n->weights[static_cast<std::size_t>(port)];
}

void Playable::SetInputWeight(int port, float weight) {
    auto* n = _graph ? _graph->Find(*this) : nullptr;
    // Unlike the getters, which fall back to empty values, writing through an outdated handle
    // throws.
    if (!n || port < 0 || port >= static_cast<int>(n->weights.size()))
        throw std::out_of_range("no input port " + std::to_string(port) + " on this node");
    n->weights[static_cast<std::size_t>(port)] = weight;
}

PlayableBehaviour* Playable::behaviour() const {
    const auto* n = _graph ? _graph->Find(*this) : nullptr;
    return n ? n->behaviour.get() : nullptr;
}

}  // namespace Engine
