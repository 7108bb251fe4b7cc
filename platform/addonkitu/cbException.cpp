#include "cbException.h"
