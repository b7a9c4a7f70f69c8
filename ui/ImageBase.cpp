#include "ui/ImageBase.h"
