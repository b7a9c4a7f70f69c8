#include "ui/ToggleBase.h"
