#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "media/clock.h"
#include "media/event.h"
#include "media/surface.h"

class Pose;

// What the shell asks of the scene that follows the welcome screen.
class PlayScene {
 public:
  virtual ~PlayScene() = default;
  virtual void handle_events(const std::vector<media::event::Event>& events) = 0;
  virtual void update() = 0;
  virtual void draw() = 0;
};

// Makes the play scene when the welcome screen has finished.
using PlaySceneFactory = std::function<std::unique_ptr<PlayScene>(
    media::Surface& screen, Pose& pose, media::Clock& clock, int screen_width, int screen_height)>;

// Any class with handle_events/update/draw and the scene constructor, as a PlayScene.
template <class Scene>
class PlaySceneOf : public PlayScene {
 public:
  template <class... Args>
  explicit PlaySceneOf(Args&&... args) : scene_(std::forward<Args>(args)...) {}
  void handle_events(const std::vector<media::event::Event>& events) override { scene_.handle_events(events); }
  void update() override { scene_.update(); }
  void draw() override { scene_.draw(); }
  Scene& scene() { return scene_; }

 private:
  Scene scene_;
};
