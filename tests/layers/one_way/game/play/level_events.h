// The level's interface: it includes nothing of game/.
#pragma once
