#pragma once

#include "game/play/level_events.h"
