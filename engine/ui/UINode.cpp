#include "engine/ui/UINode.h"

#include <unordered_map>
#include <vector>

namespace Engine::UI {

namespace {
using NodeMap = std::unordered_map<const GameObject*, UINode>;

// Objects of pooled pop-ups are switched on and off all through play; the
// nodes of unlisted objects are kept for the next listing instead of going
// back to the heap and being allocated again.
struct NodeTable {
    static constexpr std::size_t kMaxSpare = 512;
    NodeMap nodes;
    std::vector<NodeMap::node_type> spare;
    static constexpr std::size_t kMadeAhead = 256;
    // Nodes and buckets for a screen's worth of objects are made at once, so
    // that a panel first shown in play (the master's bubble at a bonus) finds
    // them there.
    NodeTable() {
        spare.reserve(kMaxSpare);
        nodes.reserve(2 * kMadeAhead);
        for (std::size_t i = 0; i < kMadeAhead; ++i) {
            nodes.emplace(reinterpret_cast<const GameObject*>(i + 1), UINode{});
            spare.push_back(nodes.extract(reinterpret_cast<const GameObject*>(i + 1)));
        }
    }
};

NodeTable& Table() {
    static NodeTable table;
    return table;
}

NodeMap& Nodes() { return Table().nodes; }

template <class T> void Set(GameObject* object, T* UINode::*field, T* value, bool on) {
    if (!object || !value) return;
    NodeTable& table = Table();
    auto& nodes = table.nodes;
    if (on) {
        auto it = nodes.find(object);
        if (it == nodes.end()) {
            if (!table.spare.empty()) {
                NodeMap::node_type node = std::move(table.spare.back());
                table.spare.pop_back();
                node.key() = object;
                node.mapped() = UINode{};
                it = nodes.insert(std::move(node)).position;
            } else {
                it = nodes.emplace(object, UINode{}).first;
            }
        }
        it->second.*field = value;
        return;
    }
    auto it = nodes.find(object);
    // Only the listed component can unlist itself: if B has replaced A in a slot, switching A off
    // leaves B there.
    if (it == nodes.end() || it->second.*field != value) return;
    it->second.*field = nullptr;
    const UINode& n = it->second;
    if (n.canvas || n.group || n.mask || n.graphic) return;
    NodeMap::node_type node = nodes.extract(it);
    // With 512 already parked, the node is freed when its handle goes out of scope.
    if (table.spare.size() < NodeTable::kMaxSpare) table.spare.push_back(std::move(node));
}
}  // namespace

// The pointer stays valid through rehashing, but only until the object's last component is
// unlisted; the node may then serve another object.
const UINode* UINode::Find(const GameObject* object) {
    const auto& nodes = Nodes();
    auto it = nodes.find(object);
    return it == nodes.end() ? nullptr : &it->second;
}

void UINode::SetCanvas(GameObject* object, Canvas* c, bool on) { Set(object, &UINode::canvas, c, on); }
void UINode::SetGroup(GameObject* object, CanvasGroup* g, bool on) { Set(object, &UINode::group, g, on); }
void UINode::SetMask(GameObject* object, RectMask2D* m, bool on) { Set(object, &UINode::mask, m, on); }
void UINode::SetGraphic(GameObject* object, Graphic* g, bool on) { Set(object, &UINode::graphic, g, on); }

}  // namespace Engine::UI
