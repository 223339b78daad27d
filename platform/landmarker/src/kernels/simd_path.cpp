#include "landmarker/kernels/simd_path.h"

#include <cstdlib>
#include <cstring>

namespace landmarker::kernels {

bool cpu_supports(SimdPath path) {
#if defined(__x86_64__) || defined(__i386__)
  // Read once: the kernels ask on every run. The compiler's CPU test also checks that
  // the OS saves the wide registers.
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  switch (path) {
    case SimdPath::None:
      return true;
    case SimdPath::Avx2:
      return avx2;
    case SimdPath::Avx512:
      return avx512;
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
