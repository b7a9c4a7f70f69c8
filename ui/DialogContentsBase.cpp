#include "ui/DialogContentsBase.h"
