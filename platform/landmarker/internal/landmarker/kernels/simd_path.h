#pragma once
// Which vector instruction set our own kernels use on this machine.

// The vector kernels are x86 code; on other CPUs only the portable paths are built,
// and cpu_supports() turns down every vector path.
#if defined(__x86_64__) || defined(__i386__)
#define WOBBLIX_X86_KERNELS 1
#endif

namespace landmarker::kernels {

enum class SimdPath { None, Avx2, Avx512 };

// Whether this CPU (and its operating system) runs `path`.
bool cpu_supports(SimdPath path);

// The widest path the CPU runs. WOBBLIX_FORCE_AVX2=1 in the environment (read once)
// steps an AVX-512 machine down to AVX2, so both paths can be measured on one machine.
SimdPath chosen_simd_path();

}  // namespace landmarker::kernels
