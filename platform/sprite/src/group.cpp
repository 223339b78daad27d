/*
 * Keeps each Group's sprite list and each Sprite's list of groups in step: insertion records the
 * group in the sprite, and removal or emptying erases it again. Going through the sprites works on
 * a copied list so sprites can change membership during update. LayeredGroup only changes where
 * add inserts.
 */
#include "sprite/group.h"

#include <algorithm>

namespace sprite {

Group::~Group() { empty_group(); }

void Group::add(const SpritePtr& sprite) {
  // A null sprite or one already present is ignored, so each sprite appears once.
  if (!sprite || has(sprite.get())) return;
  insert_at(sprites_.size(), sprite);
}

void Group::insert_at(std::size_t index, const SpritePtr& sprite) {
  sprites_.insert(sprites_.begin() + static_cast<std::ptrdiff_t>(index), sprite);
  sprite->groups_.push_back(this);
}

void Group::remove(Sprite* sprite) {
  if (!sprite || !has(sprite)) return;
  // The sprite's list is cleaned first because forget may drop the last owning reference and
  // destroy the sprite.
  auto& gs = sprite->groups_;
  gs.erase(std::remove(gs.begin(), gs.end(), this), gs.end());
  forget(sprite);
}

void Group::forget(Sprite* sprite) {
  auto it = std::find_if(sprites_.begin(), sprites_.end(),
                         [sprite](const SpritePtr& p) { return p.get() == sprite; });
  if (it == sprites_.end()) return;
  SpritePtr keep = *it;  // the sprite may die with this reference; erase first
  sprites_.erase(it);
}

bool Group::has(const Sprite* sprite) const {
  return std::any_of(sprites_.begin(), sprites_.end(),
                     [sprite](const SpritePtr& p) { return p.get() == sprite; });
}

void Group::update(const UpdateArgs& args) {
  const auto snapshot = sprites_;
  for (const auto& s : snapshot) s->update(args);
}

void Group::draw(media::Surface& surface) const {
  const auto snapshot = sprites_;
  for (const auto& s : snapshot) {
    if (!s->image.empty()) surface.blit(s->image, s->rect.x, s->rect.y);
  }
}

void Group::empty_group() {
  // Taken out of sprites_ first, so each sprite stays alive while its group list is cleaned and is
  // released only when the snapshot goes.
  auto snapshot = std::move(sprites_);
  sprites_.clear();
  for (const auto& s : snapshot) {
    auto& gs = s->groups_;
    gs.erase(std::remove(gs.begin(), gs.end(), this), gs.end());
  }
}

void LayeredGroup::add(const SpritePtr& sprite) {
  if (!sprite || has(sprite.get())) return;
  // A sprite with no layer gets 0 written back, so later reads see the same value.
  if (!sprite->_layer) sprite->_layer = 0;
  const int layer = *sprite->_layer;
  // Bisection to a position after sprites whose layer is at most `layer`, then
  // a forward scan past any further such sprites.
  std::size_t lo = 0, hi = sprites_.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (sprites_[mid]->_layer.value_or(0) <= layer) lo = mid + 1; else hi = mid;
  }
  while (lo < sprites_.size() && sprites_[lo]->_layer.value_or(0) <= layer) ++lo;
  insert_at(lo, sprite);
}

}  // namespace sprite
