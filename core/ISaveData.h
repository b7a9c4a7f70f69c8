#pragma once

namespace Quillmoor {

// A whole save-data record that loads and saves itself.
class ISaveData {
public:
    virtual ~ISaveData() = default;
    virtual void Load() = 0;
    virtual void Save() = 0;
};

}  // namespace Quillmoor
