// game/a and game/b include each other.
#pragma once

#include "game/b/two.h"
