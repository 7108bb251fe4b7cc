#include "wxFlatMenuSkin.h"
