/*
 * Runs a 1×1 convolution over pixel-major floats using only the nonzero weights, which are stored
 * per output channel as compressed rows. The constructor builds those rows, splits them into
 * input-channel chunks, records a tile offset for each weight and sizes one scratch buffer; run
 * then picks the portable loop or the AVX2 path. The AVX2 path takes 32 pixels at a time,
 * transposes each chunk into channel rows, accumulates eight outputs at once with partial sums
 * carried between chunks, and transposes finished rows back. scratch_ is written by every vector
 * run, so one object serves one run at a time.
 */
#include "landmarker/sparse_pointwise_conv.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "landmarker/kernels/simd_path.h"

#ifdef WOBBLIX_X86_KERNELS
#include <immintrin.h>
#endif

namespace landmarker::kernels {

namespace {

// Pixels per tile of the vector path: its input is transposed to channel rows of this
// many pixels, so each nonzero weight is one broadcast against four vectors.
constexpr std::size_t kTile = 32;
// Input channels per chunk: 24 KB of transposed tile.
constexpr int kChunkChannels = 192;

#ifdef WOBBLIX_X86_KERNELS
// Transposes an 8×8 block, so dst row i receives element i of each of the eight src rows. The
// unpacks interleave pairs of rows, the shuffles gather four-float columns within each 128-bit
// half, and the lane permutes join those halves.
__attribute__((target("avx2,fma"))) void transpose8(const float* src, std::size_t src_stride, float* dst,
                                                    std::size_t dst_stride) {
  __m256 r[8];
  for (int i = 0; i < 8; ++i) r[i] = _mm256_loadu_ps(src + static_cast<std::size_t>(i) * src_stride);
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  const __m256 o[8] = {_mm256_permute2f128_ps(s0, s4, 0x20), _mm256_permute2f128_ps(s1, s5, 0x20),
                       _mm256_permute2f128_ps(s2, s6, 0x20), _mm256_permute2f128_ps(s3, s7, 0x20),
                       _mm256_permute2f128_ps(s0, s4, 0x31), _mm256_permute2f128_ps(s1, s5, 0x31),
                       _mm256_permute2f128_ps(s2, s6, 0x31), _mm256_permute2f128_ps(s3, s7, 0x31)};
  for (int i = 0; i < 8; ++i) _mm256_storeu_ps(dst + static_cast<std::size_t>(i) * dst_stride, o[i]);
}
#endif

}  // namespace

// Weights are dropped only when they compare equal to zero, which also matches -0.0. For example,
// cout 2, cin 3 and filter {0,2,0, 1,0,3} give weight_ {2,1,3}, channel_ {1,0,2} and row_start_
// {0,1,3}. An empty bias becomes all zeros.
SparsePointwiseConv::SparsePointwiseConv(std::span<const float> filter, std::span<const float> bias,
                                         int in_channels, int out_channels, Activation activation)
    : cin_(in_channels), cout_(out_channels), activation_(activation), bias_(bias.begin(), bias.end()) {
  if (bias_.empty()) bias_.assign(static_cast<std::size_t>(cout_), 0.0f);
  row_start_.push_back(0);
  for (int o = 0; o < cout_; ++o) {
    for (int i = 0; i < cin_; ++i) {
      const float w = filter[static_cast<std::size_t>(o) * static_cast<std::size_t>(cin_) + static_cast<std::size_t>(i)];
      if (w == 0.0f) continue;
      weight_.push_back(w);
      channel_.push_back(i);
    }
    row_start_.push_back(static_cast<int>(weight_.size()));
  }
  // The input channels go in chunks whose transposed tile stays in the first-level cache;
  // each row's weights are in channel order, so a chunk is a run of them.
  const int chunks = (cin_ + kChunkChannels - 1) / kChunkChannels;
  // The even split is rounded up to a multiple of 8 so that the 8-channel transposes never
  // straddle a chunk. cin 320 needs 2 chunks and 321 / 2 = 160 stays 160; cin 200 gives 100, which
  // rounds up to 104, still 2 chunks.
  chunk_ = ((cin_ + chunks - 1) / chunks + 7) / 8 * 8;
  chunks_ = (cin_ + chunk_ - 1) / chunk_;
  for (int o = 0; o < cout_; ++o) {
    // Each output row gets chunks_ + 1 entries in chunk_start_, so chunk k of row o spans entries
    // o·(chunks_+1)+k up to the next one. offset_ turns each channel into the start of its
    // 32-float row in the transposed tile.
    int j = row_start_[static_cast<std::size_t>(o)];
    for (int k = 0; k < chunks_; ++k) {
      chunk_start_.push_back(j);
      while (j < row_start_[static_cast<std::size_t>(o) + 1] && channel_[static_cast<std::size_t>(j)] < (k + 1) * chunk_) {
        offset_.push_back((channel_[static_cast<std::size_t>(j)] - k * chunk_) * static_cast<int>(kTile));
        ++j;
      }
    }
    chunk_start_.push_back(j);
  }
  // Transposed input chunk, eight output rows, partial sums between chunks, and a padded
  // input and output for a last, partial tile.
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  // For cin = cout = 64 there is one chunk of 64, giving 2048 + 256 + 2048 + 4096 = 8448 floats.
  scratch_.resize(static_cast<std::size_t>(chunk_) * kTile + 8 * kTile + cout * kTile + kTile * (cin + cout));
}

// True when at least two thirds of the weights are zero: 6 zeros out of 9 pass (18 ≥ 18), but 5
// out of 9 do not.
bool SparsePointwiseConv::worth_it(std::span<const float> filter) {
  const auto zeros = std::count(filter.begin(), filter.end(), 0.0f);
  return zeros * 3 >= static_cast<std::ptrdiff_t>(filter.size()) * 2;
}

// The vector path transposes 8×8 blocks and finishes outputs eight at a time, so both channel
// counts must be multiples of 8. Anything else, or a CPU lacking AVX2 and FMA, takes the portable
// loop.
void SparsePointwiseConv::run(const float* in, float* out, std::size_t pixels, Path path) const {
  if (path == Path::Best && cpu_supports(SimdPath::Avx2) && cin_ % 8 == 0 && cout_ % 8 == 0)
    return run_avx2(in, out, pixels);
  run_portable(in, out, pixels);
}

// For each pixel, each output starts at its bias and adds weight × input over that row's stored
// channels, then goes through the activation.
void SparsePointwiseConv::run_portable(const float* in, float* out, std::size_t pixels) const {
  for (std::size_t p = 0; p < pixels; ++p) {
    const float* x = in + p * static_cast<std::size_t>(cin_);
    float* y = out + p * static_cast<std::size_t>(cout_);
    for (int o = 0; o < cout_; ++o) {
      float acc = bias_[static_cast<std::size_t>(o)];
      for (int j = row_start_[static_cast<std::size_t>(o)]; j < row_start_[static_cast<std::size_t>(o) + 1]; ++j)
        acc += weight_[static_cast<std::size_t>(j)] * x[channel_[static_cast<std::size_t>(j)]];
      y[o] = activate(acc, activation_);
    }
  }
}

#ifdef WOBBLIX_X86_KERNELS
__attribute__((target("avx2,fma"))) void SparsePointwiseConv::run_avx2(const float* in, float* out,
                                                                       std::size_t pixels) const {
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  const std::size_t chunks = static_cast<std::size_t>(chunks_);
  float* const xt = scratch_.data();                                        // [chunk][kTile]
  float* const rows = xt + static_cast<std::size_t>(chunk_) * kTile;        // [8][kTile]
  float* const partial = rows + 8 * kTile;                                  // [Cout][kTile]
  float* const in_pad = partial + cout * kTile;                             // [kTile][Cin]
  float* const out_pad = in_pad + cin * kTile;                              // [kTile][Cout]
  // clamp is set for Relu6 and is applied as min(max(x, 0), 6) to the final sums only.
  const bool clamp = activation_ == Activation::Relu6;
  const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(6.0f);
  const float* const w = weight_.data();
  const int* const off = offset_.data();

  for (std::size_t p0 = 0; p0 < pixels; p0 += kTile) {
    const std::size_t n = std::min<std::size_t>(kTile, pixels - p0);
    const float* src = in + p0 * cin;
    float* dst = out + p0 * cout;
    // A short last tile is padded to 32 pixels with zero rows and written to out_pad. For example,
    // 70 pixels run tiles at 0, 32 and 64; the last has n = 6, and only 6 pixel rows are copied
    // out.
    if (n < kTile) {
      std::memcpy(in_pad, src, n * cin * sizeof(float));
      std::memset(in_pad + n * cin, 0, (kTile - n) * cin * sizeof(float));
      src = in_pad;
      dst = out_pad;
    }
    for (std::size_t k = 0; k < chunks; ++k) {
      const std::size_t c0 = k * static_cast<std::size_t>(chunk_);
      const std::size_t cn = std::min(static_cast<std::size_t>(chunk_), cin - c0);
      // Afterwards xt[c·32 + p] holds channel c0 + c of pixel p, so one 8-float load covers eight
      // pixels of one channel. cn is a multiple of 8 because both cin and chunk_ are.
      for (std::size_t b = 0; b < kTile; b += 8)
        for (std::size_t c = 0; c < cn; c += 8) transpose8(src + b * cin + c0 + c, cin, xt + c * kTile + b, kTile);
      const bool first = k == 0, last = k + 1 == chunks;

      for (std::size_t o0 = 0; o0 < cout; o0 += 8) {
        for (std::size_t r = 0; r < 8; ++r) {
          const std::size_t o = o0 + r;
          float* const part = partial + o * kTile;
          // Two interleaved chains of four vectors: enough independent FMAs to hide their latency.
          __m256 a0, a1, a2, a3;
          // The first chunk starts from the bias; later chunks resume from the sums that the
          // previous chunk left in partial.
          if (first) {
            a0 = a1 = a2 = a3 = _mm256_set1_ps(bias_[o]);
          } else {
            a0 = _mm256_loadu_ps(part);
            a1 = _mm256_loadu_ps(part + 8);
            a2 = _mm256_loadu_ps(part + 16);
            a3 = _mm256_loadu_ps(part + 24);
          }
          // Alternate weights feed the a and b accumulators, which are summed after the loop.
          __m256 b0 = _mm256_setzero_ps(), b1 = b0, b2 = b0, b3 = b0;
          int j = chunk_start_[o * (chunks + 1) + k];
          const int end = chunk_start_[o * (chunks + 1) + k + 1];
          for (; j + 1 < end; j += 2) {
            const __m256 w0 = _mm256_broadcast_ss(w + j), w1 = _mm256_broadcast_ss(w + j + 1);
            const float* x0 = xt + off[j];
            const float* x1 = xt + off[j + 1];
            a0 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0), a0);
            a1 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0 + 8), a1);
            a2 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0 + 16), a2);
            a3 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0 + 24), a3);
            b0 = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x1), b0);
            b1 = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x1 + 8), b1);
            b2 = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x1 + 16), b2);
            b3 = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x1 + 24), b3);
          }
          if (j < end) {
            const __m256 w0 = _mm256_broadcast_ss(w + j);
            const float* x0 = xt + off[j];
            a0 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0), a0);
            a1 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0 + 8), a1);
            a2 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0 + 16), a2);
            a3 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x0 + 24), a3);
          }
          a0 = _mm256_add_ps(a0, b0);
          a1 = _mm256_add_ps(a1, b1);
          a2 = _mm256_add_ps(a2, b2);
          a3 = _mm256_add_ps(a3, b3);
          // On the last chunk the row goes to rows for the transpose back; otherwise it goes to
          // partial for the next chunk. A single-chunk layer is both first and last.
          float* const row = last ? rows + r * kTile : part;
          if (last && clamp) {
            a0 = _mm256_min_ps(_mm256_max_ps(a0, lo), hi);
            a1 = _mm256_min_ps(_mm256_max_ps(a1, lo), hi);
            a2 = _mm256_min_ps(_mm256_max_ps(a2, lo), hi);
            a3 = _mm256_min_ps(_mm256_max_ps(a3, lo), hi);
          }
          _mm256_storeu_ps(row, a0);
          _mm256_storeu_ps(row + 8, a1);
          _mm256_storeu_ps(row + 16, a2);
          _mm256_storeu_ps(row + 24, a3);
        }
        // Once all eight rows are done, each 8×8 transpose writes outputs o0 to o0+7 of eight
        // pixels into pixel-major dst.
        if (last)
          for (std::size_t b = 0; b < kTile; b += 8) transpose8(rows + b, kTile, dst + b * cout + o0, cout);
      }
    }
    if (n < kTile) std::memcpy(out + p0 * cout, out_pad, n * cout * sizeof(float));
  }
}
#else
// Never called off x86: cpu_supports() turns the vector path down there.
void SparsePointwiseConv::run_avx2(const float*, float*, std::size_t) const {
  throw std::logic_error("SparsePointwiseConv::run_avx2: not built for this CPU");
}
#endif

}  // namespace landmarker::kernels
