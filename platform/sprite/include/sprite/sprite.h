#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "media/rect.h"
#include "media/surface.h"

namespace sprite {

class Group;
class LayeredGroup;

// The optional arguments of update(); the play scene passes its group.
struct UpdateArgs {
  LayeredGroup* group = nullptr;
};

// Base of every sprite. Sprites are shared: groups hold them by shared_ptr, and
// kill() only takes a sprite out of its groups.
class Sprite : public std::enable_shared_from_this<Sprite> {
 public:
  Sprite() = default;
  virtual ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  media::Surface image;
  media::Rect rect;
  std::optional<int> _layer;

  virtual void update(const UpdateArgs& args = {});
  // Removes the sprite from every group that holds it.
  virtual void kill();
  bool alive() const { return !groups_.empty(); }
  std::vector<Group*> groups() const { return groups_; }

 private:
  friend class Group;
  std::vector<Group*> groups_;  // in joining order
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace sprite
