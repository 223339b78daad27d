#pragma once
// Which row kernels blits run on. The layer picks the fastest the CPU has;
// tests and benchmarks can force another to compare them.

namespace media {

enum class BlendPath {
  Portable,  // plain C++ with compiler vectors, any CPU
  Avx2,      // x86-64 with AVX2
};

// Whether this CPU (and build) can run `path`.
bool blend_path_supported(BlendPath path);
// Makes blits use `path`; false, and nothing changed, where it is unsupported.
bool use_blend_path(BlendPath path);
BlendPath blend_path();

}  // namespace media
