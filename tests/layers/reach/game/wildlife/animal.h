// An animal that reaches the controller past the level's interface.
#pragma once

#include "game/play/controller.h"
