// The controller includes the animals, which include only its interface.
#pragma once

#include "game/play/level_events.h"
#include "game/wildlife/animal.h"
