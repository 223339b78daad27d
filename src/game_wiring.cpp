#include "game_wiring.h"

#include "dwarf_attack_game.h"
#include "particle_generator.h"

PlaySceneFactory real_play_scene_factory() {
  return [](media::Surface& screen, Pose& pose, media::Clock& clock, int screen_width,
            int screen_height) -> std::unique_ptr<PlayScene> {
    return std::make_unique<PlaySceneOf<DwarfAttackGame>>(screen, pose, clock, screen_width,
                                                          screen_height);
  };
}

void make_real_particle_images() {
  create_particle_image();
  create_teleport_particle_image();
  create_dust_particle_image(32);
}
