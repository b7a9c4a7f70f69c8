#include "board/Store.h"

namespace Vornik::Board {

Store::~Store() = default;

}  // namespace Vornik::Board
