#include "core/ControllerBase.h"
