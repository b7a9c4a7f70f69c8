#include "engine/ui/UINode.h"

#include <unordered_map>

namespace Engine::UI {

namespace {
std::unordered_map<const GameObject*, UINode>& Nodes() {
    static std::unordered_map<const GameObject*, UINode> nodes;
    return nodes;
}

template <class T> void Set(GameObject* object, T* UINode::*field, T* value, bool on) {
    if (!object || !value) return;
    auto& nodes = Nodes();
    if (on) {
        nodes[object].*field = value;
        return;
    }
    auto it = nodes.find(object);
    if (it == nodes.end() || it->second.*field != value) return;
    it->second.*field = nullptr;
    const UINode& n = it->second;
    if (!n.canvas && !n.group && !n.mask && !n.graphic) nodes.erase(it);
}
}  // namespace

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
