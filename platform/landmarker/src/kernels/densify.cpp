/*
 * Turns a sparse tensor's level description into the flat row-major position of each stored value,
 * in storage order, and scatters the values into a zero-filled dense buffer. Any mismatch between
 * the structure, the shape and the value count throws std::invalid_argument.
 */
#include <stdexcept>
#include <string>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

namespace {

// Recursion state: the positions found so far and, per level, the stride of the dimension that
// level walks.
struct Walk {
  const Shape& shape;
  const Sparsity& sparsity;
  std::size_t stored_count;
  std::vector<std::size_t> stride;  // row-major stride of the dimension each level walks
  std::vector<std::size_t> out;

  // prev is this level's parent node (for a sparse level, the row into segments); flat is the
  // position built so far. A dense level spans every index; a sparse one reads indices from
  // segments[prev] up to segments[prev+1].
  void level(std::size_t l, std::size_t prev, std::size_t flat) {
    if (l == sparsity.levels.size()) {
      // Checked before the push, so out never grows past stored_count.
      if (out.size() == stored_count) throw std::invalid_argument("more sparse positions than stored values");
      out.push_back(flat);
      return;
    }
    const SparseLevel& lv = sparsity.levels[l];
    if (lv.dense) {
      for (int i = 0; i < lv.dense_size; ++i)
        level(l + 1, prev * static_cast<std::size_t>(lv.dense_size) + static_cast<std::size_t>(i),
              flat + static_cast<std::size_t>(i) * stride[l]);
      return;
    }
    if (prev + 1 >= lv.segments.size())
      throw std::invalid_argument("sparse level " + std::to_string(l) + ": segment index out of range");
    const int begin = lv.segments[prev], end = lv.segments[prev + 1];
    if (begin < 0 || end < begin || static_cast<std::size_t>(end) > lv.indices.size())
      throw std::invalid_argument("sparse level " + std::to_string(l) + ": bad segment bounds");
    const int size = shape[static_cast<std::size_t>(sparsity.traversal_order[l])];
    for (int j = begin; j < end; ++j) {
      const int index = lv.indices[static_cast<std::size_t>(j)];
      if (index < 0 || index >= size)
        throw std::invalid_argument("sparse index " + std::to_string(index) + " outside its dimension");
      // The entry's own position j names its node for the next level.
      level(l + 1, static_cast<std::size_t>(j), flat + static_cast<std::size_t>(index) * stride[l]);
    }
  }
};

}  // namespace

std::vector<std::size_t> densify_indices(const Shape& shape, const Sparsity& sparsity, std::size_t stored_count) {
  const std::size_t rank = shape.size();
  // Block-sparse layouts (more levels than dimensions) are not used by our models.
  if (sparsity.traversal_order.size() != rank || sparsity.levels.size() != rank)
    throw std::invalid_argument("sparsity levels do not match the tensor rank");
  std::vector<bool> seen(rank, false);
  for (int t : sparsity.traversal_order) {
    // seen catches a repeated dimension; the range test runs first, so seen is never indexed out
    // of bounds.
    if (t < 0 || static_cast<std::size_t>(t) >= rank || seen[t])
      throw std::invalid_argument("traversal order is not a permutation of the dimensions");
    seen[t] = true;
  }
  for (std::size_t l = 0; l < rank; ++l) {
    const SparseLevel& lv = sparsity.levels[l];
    if (lv.dense && lv.dense_size != shape[sparsity.traversal_order[l]])
      throw std::invalid_argument("dense level " + std::to_string(l) + " size does not match its dimension");
  }
  std::vector<std::size_t> dim_stride(rank, 1);
  // Row-major strides, e.g. shape [2,3,4] gives 12, 4, 1.
  for (std::size_t d = rank; d-- > 1;) dim_stride[d - 1] = dim_stride[d] * static_cast<std::size_t>(shape[d]);
  Walk walk{shape, sparsity, stored_count, {}, {}};
  for (int t : sparsity.traversal_order) walk.stride.push_back(dim_stride[static_cast<std::size_t>(t)]);
  walk.out.reserve(stored_count);
  // Example: shape [2,3], level 0 dense of size 2, level 1 sparse with segments [0,1,3] and
  // indices [2,0,1]: positions 2, 3, 4.
  walk.level(0, 0, 0);
  if (walk.out.size() != stored_count)
    throw std::invalid_argument("sparse structure holds " + std::to_string(walk.out.size()) + " positions for " +
                                std::to_string(stored_count) + " stored values");
  return walk.out;
}

std::vector<float> densify(const Shape& shape, const Sparsity& sparsity, std::span<const float> values) {
  std::vector<float> dense(element_count(shape), 0.0f);
  const std::vector<std::size_t> at = densify_indices(shape, sparsity, values.size());
  for (std::size_t i = 0; i < at.size(); ++i) dense[at[i]] = values[i];
  return dense;
}

}  // namespace landmarker::kernels
