// The names of the game's scenes, declared once. The game, the commands and the tests load
// scenes by these constants, never with bare name strings; the engine never knows them.
//
//   vel::scene::load(scenes::Menu);
#pragma once

namespace scenes {

inline constexpr const char* Loading = "Loading";       // the first scene of a full game
inline constexpr const char* Menu = "MainMenu";         // the menu, the shop and the level list
inline constexpr const char* Gameplay = "Tiger Scene";  // every level is played here

}  // namespace scenes
