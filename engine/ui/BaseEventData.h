#pragma once

namespace Engine::UI {

class EventSystem;

// What every interface event carries: the event system that sent it, and a
// flag handlers set to say they consumed it.
class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr) : _eventSystem(eventSystem) {}
    virtual ~BaseEventData() = default;

    EventSystem* eventSystem() const { return _eventSystem; }
    bool used() const { return _used; }
    void Use() { _used = true; }
    void Reset() { _used = false; }

private:
    EventSystem* _eventSystem;
    bool _used = false;
};

}  // namespace Engine::UI
