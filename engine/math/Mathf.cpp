// Mathf is header-only (constexpr/inline); this file keeps the header/source pairing.
#include "engine/math/Mathf.h"
