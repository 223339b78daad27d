#include "sprite/sprite.h"

#include "sprite/group.h"

namespace sprite {

Sprite::~Sprite() {
  // Groups hold shared_ptrs, so a sprite normally dies out of every group; this
  // covers a sprite destroyed while a raw back-pointer is still recorded.
  for (Group* g : groups_) g->forget(this);
}

void Sprite::update(const UpdateArgs&) {}

void Sprite::kill() {
  // Keep ourselves alive while the groups drop their references.
  auto keep = weak_from_this().lock();
  std::vector<Group*> held = std::move(groups_);
  groups_.clear();
  for (Group* g : held) g->forget(this);
}

}  // namespace sprite
