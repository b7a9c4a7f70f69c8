#include "ui/RawImageBase.h"
