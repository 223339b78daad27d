#pragma once
#include <cstddef>
#include <vector>

#include "media/surface.h"
#include "sprite/sprite.h"

namespace sprite {

// Sprites, each once, in the order they were added. Going through, updating and
// drawing work on a copy taken at the start, so sprites may be added or removed
// meanwhile.
class Group {
 public:
  Group() = default;
  virtual ~Group();
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  // Adds the sprite (a sprite already here keeps its place).
  virtual void add(const SpritePtr& sprite);
  void remove(Sprite* sprite);
  bool has(const Sprite* sprite) const;
  std::vector<SpritePtr> sprites() const { return sprites_; }
  std::size_t size() const { return sprites_.size(); }
  bool empty() const { return sprites_.empty(); }
  explicit operator bool() const { return !sprites_.empty(); }
  void update(const UpdateArgs& args = {});
  void draw(media::Surface& surface) const;
  void empty_group();

 protected:
  // Inserts `sprite` at `index` and records this group in it.
  void insert_at(std::size_t index, const SpritePtr& sprite);
  std::vector<SpritePtr> sprites_;

 private:
  friend class Sprite;
  void forget(Sprite* sprite);  // removes without touching the sprite's set
};

// Sprites by ascending layer; within a layer in the order added. The layer is
// read once, at add time (none: 0, written back into the sprite).
class LayeredGroup : public Group {
 public:
  void add(const SpritePtr& sprite) override;
};

}  // namespace sprite
