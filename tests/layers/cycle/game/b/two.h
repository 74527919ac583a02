#pragma once

#include "game/a/one.h"
