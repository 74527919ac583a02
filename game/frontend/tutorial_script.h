// The first-run tutorial prompts of the gameplay scene, shown when the first-run cut-scene
// ends. Each confirmation reveals one more control with its pointing hand and prompt; the
// controls of earlier steps stay shown, only the hand moves. Confirming the last step, or the
// skip control at any step, marks the tutorial done ("Tutorial" = 1), shows the loading panel
// and reloads the scene 4.8 s later, which then starts the stored level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace vel {
class Text;
}

class TutorialScript : public vel::Component {
  VEL_COMPONENT(TutorialScript)

 public:
  // --- Scene data ---
  std::vector<vel::GameObject*> Btns;          // the control revealed by step k at entry k
  std::vector<vel::GameObject*> Hands;         // the pointing hand of step k
  std::vector<std::string> DisplayObjectives;  // the prompt of step k (step 0's is in the scene)
  vel::Text* Displaytext = nullptr;            // shows the current prompt
  vel::GameObject* Loading = nullptr;          // shown when the tutorial ends

  std::int32_t count = 0;  // the current step, from 0

  void onStart() override;

  void OkbtnClicked();    // the next step, or the end after the last
  void skipbtnclicked();  // ends the tutorial
  void restartScene();    // the delayed call "restartScene": reloads the scene by build index
};
