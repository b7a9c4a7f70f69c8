#include "core/CharacterBase.h"
