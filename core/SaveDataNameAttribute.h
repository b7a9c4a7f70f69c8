#pragma once
#include <string>

namespace Quillmoor {

// The name under which a save-data record class is stored.
class SaveDataNameAttribute {
public:
    explicit SaveDataNameAttribute(std::string dataName) : _dataName(std::move(dataName)) {}
    const std::string& DataName() const { return _dataName; }

private:
    std::string _dataName;
};

}  // namespace Quillmoor
