#pragma once
#include <memory>

namespace Engine {

// Progress of work that finishes on a later frame (an asynchronous load, a
// scene change, a web request). Shared between the worker and whoever waits.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return _isDone; }
    float progress() const { return _isDone ? 1.0f : _progress; }

    void SetProgress(float p) { _progress = p; }
    void MarkDone() { _isDone = true; }

private:
    bool _isDone = false;
    float _progress = 0.0f;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace Engine
