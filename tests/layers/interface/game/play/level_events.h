// An interface that depends on its folder's neighbours.
#pragma once

#include "game/profile/keys.h"
