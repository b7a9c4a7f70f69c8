#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <vector>

#include "core/SimpleTypeName.h"
#include "core/StateContextBehaviourBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Quillmoor::DesignPattern {

// Host of a component-based state machine. T is the host class itself, StateT
// the common base of its states; every state is a component on the host's own
// scene object and only the current one is enabled, so only it gets per-frame
// calls. A switch is synchronous: it is complete when SetState returns.
template <class T, class StateT>
class StateContextBehaviour : public StateContextBehaviourBase {
public:
    StateContextBehaviour() { _states.reserve(8); }

    StateT* CurrentState() const { return _currentState.get(); }

    template <class S>
        requires std::derived_from<S, StateT>
    S* SetState() {
        return SetState<S>(std::function<void(S*)>{});
    }

    // `initializer` sees the new state before it is enabled and before the old
    // one exits, so it can hand values over for the new state's OnEnter.
    template <class S>
        requires std::derived_from<S, StateT>
    S* SetState(const std::function<void(S*)>& initializer) {
        S* next = FindState<S>();
        if (!next) {
            // Made disabled so that it is not enabled before the initializer
            // has run; its creation hook still runs now, so Owner is set.
            auto made = std::make_unique<S>();
            made->SetEnabled(false);
            next = made.get();
            gameObject()->AddComponent(std::move(made));
            _states.emplace_back(next);
        }
        if (initializer) initializer(next);
        next->SetEnabled(true);
        StateT* old = _currentState.get();
        if (old) old->OnExit();
        _currentState = next;
        TraceStateChange(SimpleTypeName<S>());
        next->OnEnter();
        // Re-entering the current state must leave it enabled.
        if (old && old != next) old->SetEnabled(false);
        return next;
    }

    // True when the current state is an S (or derives from it).
    template <class S> bool IsState() const { return dynamic_cast<S*>(_currentState.get()) != nullptr; }

    // Ends the machine: the current state exits and every state component is
    // destroyed. A later SetState starts over with new components.
    virtual void Cleanup() {
        if (StateT* current = _currentState.get()) {
            current->OnExit();
            current->SetEnabled(false);
            _currentState = nullptr;
        }
        for (auto& state : _states)
            if (StateT* s = state.get()) Engine::Object::Destroy(s);
        _states.clear();
    }

protected:
    void Awake() override {
        BehaviourBase::Awake();
        _states.clear();
        std::vector<StateT*> found;
        gameObject()->template GetComponents<StateT>(found);
        for (StateT* s : found) {
            _states.emplace_back(s);
            s->SetEnabled(false);
        }
    }

    void OnDestroy() override { Cleanup(); }

    const std::vector<Engine::Ref<StateT>>& states() const { return _states; }

    Engine::Ref<StateT> _currentState;
    std::vector<Engine::Ref<StateT>> _states;

private:
    template <class S> S* FindState() const {
        for (const auto& state : _states)
            if (auto* s = dynamic_cast<S*>(state.get())) return s;
        return nullptr;
    }
};

}  // namespace Quillmoor::DesignPattern
