/*
 * Couples a Game to the replay. GameParts hands the game its capture device, pose and scene
 * factories and an after-pass hook, and the session then works on the game it was attached to. The
 * calls run in this order: constructor, game_parts(), attach(), the run, finish(). Every failed
 * write goes through complain(), which clears ok().
 */
#include "replay_session.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "dwarf_attack_game.h"
#include "effects/dust_effect.h"
#include "effects/explosion.h"
#include "effects/rainbow_trail.h"
#include "effects/teleport_effect.h"
#include "hittable_sprite.h"
#include "media/event.h"
#include "media/time.h"
#include "output_file.h"
#include "random.h"
#include "utils.h"

namespace {

// The calling thread's CPU time, so time spent waiting or sleeping is not counted.
std::timespec thread_cpu_now() {
  std::timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t;
}

double ms_between(const std::timespec& a, const std::timespec& b) {
  // Seconds and nanoseconds are subtracted apart and summed: from {1 s, 900000000 ns} to {2 s,
  // 100000000 ns} gives 1000 - 800 = 200 ms.
  return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  // Resident pages times the page size in KB: 25000 pages of 4096 bytes give 100000 KB. The result
  // is 0 when the file cannot be read.
  if (!(statm >> size >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Effects keep the base's name; tell them apart here.
std::string class_name(sprite::Sprite* s) {
  // The first match wins; anything matched by none is counted as "Sprite".
  if (dynamic_cast<Explosion*>(s)) return "Explosion";
  if (dynamic_cast<DustEffect*>(s)) return "DustEffect";
  if (dynamic_cast<TeleportEffect*>(s)) return "TeleportEffect";
  if (dynamic_cast<RainbowTrail*>(s)) return "RainbowTrail";
  if (auto* h = dynamic_cast<HittableSprite*>(s)) return h->kind_name();
  return "Sprite";
}

}  // namespace

ReplaySession::ReplaySession(ReplayOptions options) : options_(std::move(options)) {
  // The input is opened before the log, so a bad input fails before the log file is created or
  // truncated.
  device_ = std::make_unique<ReplayDevice>(options_.input, options_.loop, feed_);
  if (!options_.log_path.empty()) log_.emplace(options_.log_path);
}

GameParts ReplaySession::game_parts() {
  if (options_.seed) random_gen::seed(*options_.seed);
  if (!options_.asset_base.empty()) set_asset_base_dir(options_.asset_base);
  const bool fixed = options_.fixed_step_ms.has_value();
  if (fixed) media::time::use_manual_ticks(0);

  GameParts parts;
  parts.camera.system = HostSystem::Other;  // no permission step for a file
  parts.camera.open_device = [this](int, int) -> std::unique_ptr<CaptureDevice> {
    // Moving out leaves device_ empty, so any later call gets an empty pointer.
    return std::move(device_);  // the first camera tried gets the input; no other exists
  };
  if (options_.desktop) {
    const auto size = *options_.desktop;
    parts.desktop = {[size] { return std::vector<std::pair<int, int>>{size}; },
                     [size] { return size; }};
  }
  if (fixed) {
    // Frames stamped with game time, so a replay tracks the same way every run.
    parts.make_pose = [] {
      auto pose = std::make_unique<Pose>();
      pose->set_wall_clock([] { return static_cast<std::int64_t>(media::time::get_ticks()); });
      return pose;
    };
  }
  parts.make_play_scene = [this](media::Surface& screen, Pose& pose, media::Clock& clock, int w,
                                 int h) -> std::unique_ptr<PlayScene> {
    auto scene = std::make_unique<PlaySceneOf<DwarfAttackGame>>(screen, pose, clock, w, h);
    // Kept so record() can read score and sprites; until the play scene is made it stays null and
    // those fields stay 0.
    scene_ = &scene->scene();
    return scene;
  };
  parts.after_pass = [this] { after_pass(); };
  return parts;
}

void ReplaySession::attach(Game& game) {
  game_ = &game;
  cpu_mark_ = thread_cpu_now();
}

PassRecord ReplaySession::record() const {
  PassRecord r;
  r.pass = pass_;
  r.tick = media::time::get_ticks();
  r.state = game_->game_state == GameState::PLAYING ? "PLAYING" : "WELCOME";
  r.frame = feed_->last_read_delivered;
  // A pass without a picture reports no pose, whatever the tracker still holds.
  r.pose_found = r.frame && game_->pose && game_->pose->pose_found;
  if (scene_) {
    r.score = scene_->score;
    r.sprites = static_cast<int>(scene_->dwarfs.size());
    for (const auto& s : scene_->dwarfs.sprites()) ++r.kinds[class_name(s.get())];
  }
  r.rss_kb = resident_kb();
  return r;
}

void ReplaySession::after_pass() {
  // Incremented first, so the first pass is 1, matching the options' count from 1.
  ++pass_;
  // Taken before the record is made, so building and writing it are not charged to the pass.
  const std::timespec now = thread_cpu_now();
  PassRecord r = record();
  r.cpu_ms = ms_between(cpu_mark_, now);
  if (log_) {
    try {
      log_->write(r);
    } catch (const std::runtime_error& e) {
      // Every later line would be lost as well, and a long run is worth
      // nothing without its log: end it now.
      complain(e.what());
      log_.reset();
      game_->running = false;
    }
  }

  const auto shots = options_.screenshots.find(pass_);
  if (shots != options_.screenshots.end()) {
    for (const auto& path : shots->second) save_screenshot(path);
  }

  if (options_.escape_after && pass_ == *options_.escape_after) {
    media::event::Event escape;
    escape.type = media::event::KEYDOWN;
    escape.key = media::event::K_ESCAPE;
    media::event::post(std::move(escape));
  }
  // With --frames 3 the third call clears running, so the loop ends after pass 3.
  if (options_.frames && pass_ >= *options_.frames) game_->running = false;
  // Stepped after the record, so with --fixed-step 33 and nothing else moving the clock, pass 1
  // logs tick 0 and pass 2 logs tick 33.
  if (options_.fixed_step_ms) media::time::advance_manual_ticks(*options_.fixed_step_ms);
  cpu_mark_ = thread_cpu_now();  // logging and screenshots are not the game's time
}

void ReplaySession::save_screenshot(const std::string& path) {
  media::Surface& screen = *game_->screen;
  // ARGB8888 words are B, G, R, A bytes in memory.
  const cv::Mat bgra(screen.height(), screen.width(), CV_8UC4, screen.pixels(),
                     static_cast<std::size_t>(screen.pitch_pixels()) * 4);
  cv::Mat bgr;
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  // Encoded here and written through OutputFile: cv::imwrite neither checks its
  // close nor says why a write failed.
  std::vector<uchar> bytes;
  try {
    if (!cv::imencode(std::filesystem::path(path).extension().string(), bgr, bytes)) {
      complain("screenshot '" + path + "': cv::imencode failed");
      return;
    }
  } catch (const cv::Exception& e) {
    complain("screenshot '" + path + "': cv::imencode: " + e.err);
    return;
  }
  try {
    OutputFile file("screenshot", path);
    file.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    file.close();
  } catch (const std::runtime_error& e) {
    complain(e.what());
  }
}

void ReplaySession::finish() {
  if (log_) {
    try {
      log_->close();
    } catch (const std::runtime_error& e) {
      complain(e.what());
    }
    log_.reset();
  }
  for (const auto& [pass, paths] : options_.screenshots) {
    // Passes up to the last one run were attempted, and any failure there was already reported;
    // only later ones are reported here.
    if (pass <= pass_) continue;
    for (const auto& path : paths) {
      complain("screenshot '" + path + "' for pass " + std::to_string(pass) +
               " not taken: the run ended after pass " + std::to_string(pass_));
    }
  }
}

void ReplaySession::complain(const std::string& message) {
  std::cerr << "wobblix_replay: " << message << std::endl;
  // A complaint clears ok(), which turns a clean exit status into 1.
  ok_ = false;
}
