#pragma once
// Which vector instruction set our own kernels use on this machine.

namespace landmarker::kernels {

enum class SimdPath { None, Avx2, Avx512 };

// Whether this CPU (and its operating system) runs `path`.
bool cpu_supports(SimdPath path);

// The widest path the CPU runs. WOBBLIX_FORCE_AVX2=1 in the environment (read once)
// steps an AVX-512 machine down to AVX2, so both paths can be measured on one machine.
SimdPath chosen_simd_path();

}  // namespace landmarker::kernels
