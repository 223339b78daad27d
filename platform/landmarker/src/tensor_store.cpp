/*
 * Lays out host-side tensors in one arena. request() records a tensor's inclusive step range and
 * padded size. commit() packs the requested tensors so that any two alive at a shared step get
 * disjoint float ranges. read() returns constants from the graph and everything else from its
 * arena offset. Calls run clear(), then request() for each tensor, then commit().
 */
#include "tensor_store.h"

#include <xnnpack.h>

#include <algorithm>
#include <utility>

namespace landmarker::detail {

void TensorStore::clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  // Dropping the arena invalidates every pointer handed out by write() or read() for
  // non-constants.
  arena_ = kernels::AlignedFloats();
}

void TensorStore::request(int t, int first, int last) {
  Slot& s = slots_[static_cast<std::size_t>(t)];
  // The size is rounded up to a multiple of 16 floats, so each slot spans whole 64-byte lines.
  const std::size_t n = kernels::element_count(graph_.tensors[static_cast<std::size_t>(t)].shape);
  // Whole cache lines, and room for what XNNPACK reads past the end.
  s = {true, first, last, (n + XNN_EXTRA_BYTES / sizeof(float) + 15) / 16 * 16, 0};
}

void TensorStore::commit() {
  std::vector<std::size_t> order;
  for (std::size_t t = 0; t < slots_.size(); ++t)
    if (slots_[t].requested) order.push_back(t);
  // Largest first, each at the lowest offset clear of the placed tensors it overlaps in time.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return slots_[a].size > slots_[b].size; });
  std::vector<std::size_t> placed;
  std::size_t total = 0;
  for (std::size_t t : order) {
    Slot& s = slots_[t];
    std::vector<std::pair<std::size_t, std::size_t>> taken;  // [begin, end) in floats
    for (std::size_t u : placed) {
      const Slot& o = slots_[u];
      // Ranges are inclusive: steps 2..5 and 5..7 share step 5, so those two tensors may not share
      // memory.
      if (o.first <= s.last && s.first <= o.last) taken.emplace_back(o.offset, o.offset + o.size);
    }
    std::sort(taken.begin(), taken.end());
    std::size_t offset = 0;
    for (const auto& [begin, end] : taken) {
      // First fit over begins sorted ascending: with [0,32) and [48,96) taken and size 16, the
      // offset moves to 32 and stops there, since 32+16 <= 48.
      if (offset + s.size <= begin) break;
      // The max keeps the offset from moving back when an interval ends inside one already
      // skipped.
      offset = std::max(offset, end);
    }
    s.offset = offset;
    total = std::max(total, offset + s.size);
    placed.push_back(t);
  }
  arena_ = kernels::AlignedFloats(total);
}

const float* TensorStore::read(int t) const {
  const TensorInfo& info = graph_.tensors[static_cast<std::size_t>(t)];
  return info.is_constant ? info.data.data() : arena_.data() + slots_[static_cast<std::size_t>(t)].offset;
}

}  // namespace landmarker::detail
