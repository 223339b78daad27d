#include "tensor_store.h"

#include <xnnpack.h>

namespace landmarker::detail {

void TensorStore::allocate(int t) {
  auto& b = buffers_[static_cast<std::size_t>(t)];
  if (!b.empty()) return;
  const std::size_t n = kernels::element_count(graph_.tensors[static_cast<std::size_t>(t)].shape);
  b.assign(n + XNN_EXTRA_BYTES / sizeof(float), 0.0f);
  allocated_ += b.size();
}

const float* TensorStore::read(int t) const {
  const TensorInfo& info = graph_.tensors[static_cast<std::size_t>(t)];
  return info.is_constant ? info.data.data() : buffers_[static_cast<std::size_t>(t)].data();
}

}  // namespace landmarker::detail
