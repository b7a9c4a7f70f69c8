#include "core/BehaviourBase.h"
