/*
 * Supplies the default pieces that the Game shell plugs in: a factory for the dwarf attack play
 * scene, the particle images, the asset load and the model check. load_real_assets copies the
 * picture lists into one list and hands it, with the sound list, to the shared store. It also
 * opens the font, running both under run_file_checks so that a bad file of either kind is named in
 * the same start-up. Only after that does it build the sprite sizes, the bomb, stone and outline
 * pictures and the trail sounds. check_font and check_real_model turn any exception into an
 * AssetError.
 */
#include "game_wiring.h"

#include <string>
#include <vector>

#include "asset_store.h"
#include "dwarf_attack_game.h"
#include "dwarfs/dwarfs.h"
#include "effects/rainbow_trail.h"
#include "landmarker/pose_landmarker.h"
#include "media/font.h"
#include "particle_generator.h"
#include "pose.h"
#include "utils.h"
#include "welcome_screen.h"

namespace {

// The dwarf and bomb sprites; the sizing loop in load_real_assets passes each entry to
// BaseEntity::sprite_picture, which the other pictures never get.
const std::vector<std::string> KIND_PICTURES = {
    "assets/dwarf2.png",          "assets/bouncy_dwarf.png",    "assets/exploding_dwarf.png",
    "assets/joker_dwarf.png",     "assets/rock_dwarf.png",      "assets/shrinking_dwarf.png",
    "assets/trickster_dwarf.png", "assets/unicorn_dwarf.png",   "assets/bomb.png",
};

const std::vector<std::string> OTHER_PICTURES = {"assets/rock.png", "assets/pose.png"};

const std::vector<std::string> SOUNDS = {
    "assets/welcome.mp3",           "assets/dwarf.mp3",
    "assets/bomb-explosion.mp3",    "assets/bouncy_dwarf-bounce.mp3",
    "assets/exploding_dwarf-explosion.mp3", "assets/joker_dwarf-laught.mp3",
    "assets/rock-punch.mp3",        "assets/rock-destroy.mp3",
    "assets/trickster_dwarf-teleport.mp3",  "assets/unicorn_dwarf-snort.mp3",
    "assets/unicorn_dwarf-whinny1.mp3",     "assets/unicorn_dwarf-whinny2.mp3",
};

// Opening the font at size 1 only tests that it can be opened; the object is dropped at once.
void check_font() {
  const std::string font = get_asset_path("assets/font.ttf");
  try {
    media::Font(font, 1);
  } catch (const std::exception& e) {
    // The path is put in front of the message, so the error names the file whatever the font
    // layer's own text says.
    throw AssetError({font + ": " + e.what()});
  }
}

}  // namespace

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

void load_real_assets() {
  AssetStore& store = AssetStore::shared();
  // A copy, so KIND_PICTURES keeps only the kinds for the sizing loop below.
  std::vector<std::string> pictures = KIND_PICTURES;
  pictures.insert(pictures.end(), OTHER_PICTURES.begin(), OTHER_PICTURES.end());
  // The scenes open the font only after the model has loaded; a bad one is
  // named now with the rest.
  run_file_checks({[&] { store.load(pictures, SOUNDS); }, check_font});
  // The sizes each user asks for, made by the users' own rules.
  for (const auto& name : KIND_PICTURES) BaseEntity::sprite_picture(name);
  Bomb::bomb_picture();
  // The stone is built square, at the sprite side in both directions.
  RockDwarf::stone_picture(BaseEntity::sprite_side(), BaseEntity::sprite_side());
  WelcomeScreen::outline_picture();
  RainbowTrail::load_sounds();
}

void check_real_model() {
  const std::string path = Pose::model_path();
  try {
    landmarker::PoseLandmarker::check_model_bundle(path);
  } catch (const std::exception& e) {
    // Unlike check_font, the message goes on as the check gave it, with no path added.
    throw AssetError({e.what()});
  }
}
