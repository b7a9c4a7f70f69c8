#include "core/SceneManager.h"
