/*
 * Works as a least-recently-used cache: a list ordered by use owns the turned pictures, and a map
 * from (source address, degrees) points into it. A hit splices its entry to the front. A miss
 * rotates the picture, inserts it at the front and evicts from the back while the cache is over
 * budget.
 */
#include "turned_picture_cache.h"

#include "media/transform.h"

const media::Surface& TurnedPictureCache::get(const std::shared_ptr<const media::Surface>& source,
                                              int degrees) {
  const Key key{source.get(), degrees};
  if (auto found = index_.find(key); found != index_.end()) {
    // splice moves the node without invalidating iterators, so the index entry stays correct.
    entries_.splice(entries_.begin(), entries_, found->second);
    return entries_.front().turned;
  }
  media::Surface turned = media::transform::rotate(*source, degrees);
  // Cost is counted as 4 bytes per pixel, so a 100 by 100 result counts as 40,000 bytes.
  const std::size_t bytes =
      static_cast<std::size_t>(turned.width()) * static_cast<std::size_t>(turned.height()) * 4;
  entries_.push_front(Entry{source, degrees, std::move(turned), bytes});
  index_[key] = entries_.begin();
  bytes_ += bytes;
  // The newest entry always stays, even when it alone is over the budget.
  while (bytes_ > budget_bytes_ && entries_.size() > 1) {
    const Entry& oldest = entries_.back();
    bytes_ -= oldest.bytes;
    index_.erase({oldest.source.get(), oldest.degrees});
    entries_.pop_back();
  }
  return entries_.front().turned;
}

void TurnedPictureCache::clear() {
  index_.clear();
  entries_.clear();
  bytes_ = 0;
}
