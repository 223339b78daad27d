#include "landmarker/kernels/simd_path.h"

#include <cstdlib>
#include <cstring>

namespace landmarker::kernels {

bool cpu_supports(SimdPath path) {
#if defined(__x86_64__) || defined(__i386__)
  // The compiler's CPU test also checks that the OS saves the wide registers.
  __builtin_cpu_init();
  switch (path) {
    case SimdPath::None:
      return true;
    case SimdPath::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case SimdPath::Avx512:
      return __builtin_cpu_supports("avx512f");
  }
  return false;
#else
  return path == SimdPath::None;
#endif
}

SimdPath chosen_simd_path() {
  static const SimdPath path = [] {
    const char* force = std::getenv("WOBBLIX_FORCE_AVX2");
    const bool avx2_only = force && std::strcmp(force, "1") == 0;
    if (!avx2_only && cpu_supports(SimdPath::Avx512)) return SimdPath::Avx512;
    if (cpu_supports(SimdPath::Avx2)) return SimdPath::Avx2;
    return SimdPath::None;
  }();
  return path;
}

}  // namespace landmarker::kernels
