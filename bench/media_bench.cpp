// Per-frame costs of the media layer at the game's logical size.
#include <benchmark/benchmark.h>

#include <vector>

#include "media/media.h"

namespace {

media::Surface sprite_picture(int w, int h) {
  media::Surface s = media::Surface::create(w, h);
  media::draw::circle(s, {200, 120, 40, 255}, {w / 2.0, h / 2.0}, w / 2.0);
  return s;
}

void BM_CameraFrameBlit(benchmark::State& state) {
  std::vector<std::uint8_t> frame(1280 * 720 * 3, 90);
  media::Surface camera = media::Surface::wrap_bgr(frame.data(), 1280, 720, 1280 * 3);
  media::Surface screen = media::Surface::create(1280, 720);
  for (auto _ : state) screen.blit(camera, 0, 0);
}
BENCHMARK(BM_CameraFrameBlit)->Unit(benchmark::kMicrosecond);

// A screen-sized picture at half alpha over the opaque screen.
void full_screen_alpha_blit(benchmark::State& state) {
  media::Surface overlay = sprite_picture(1280, 720);
  overlay.set_alpha(128);
  media::Surface screen = media::Surface::create(1280, 720);
  screen.fill({0, 0, 0, 255});
  for (auto _ : state) screen.blit(overlay, 0, 0);
}

void BM_FullScreenAlphaBlit(benchmark::State& state) { full_screen_alpha_blit(state); }
BENCHMARK(BM_FullScreenAlphaBlit)->Unit(benchmark::kMicrosecond);

void BM_SpriteBlit(benchmark::State& state) {
  media::Surface sprite = sprite_picture(96, 96);
  media::Surface screen = media::Surface::create(1280, 720);
  for (auto _ : state) screen.blit(sprite, 300, 200);
}
BENCHMARK(BM_SpriteBlit);

// Runs `body` with blits on the kernel set named by the benchmark's argument
// (0 portable, 1 AVX2), then puts the layer's own choice back. A set this CPU
// lacks skips the benchmark.
template <class Body>
void on_blend_path(benchmark::State& state, Body body) {
  const media::BlendPath chosen = media::blend_path();
  if (!media::use_blend_path(state.range(0) ? media::BlendPath::Avx2 : media::BlendPath::Portable)) {
    state.SkipWithError("kernel set not supported on this CPU");
    return;
  }
  body();
  media::use_blend_path(chosen);
}

// Soft-edged sprites onto a translucent layer (dust and explosion pictures),
// on each kernel set the CPU runs.
void BM_TranslucentOverTranslucent(benchmark::State& state) {
  on_blend_path(state, [&] {
    media::Surface sprite = media::Surface::create(96, 96);
    media::Surface layer = media::Surface::create(1280, 720);
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) {
        sprite.set_at(x, y, {200, 120, 40, static_cast<std::uint8_t>((x * 5 + y * 3) % 256)});
      }
    }
    layer.fill({30, 60, 90, 100});
    for (auto _ : state) layer.blit(sprite, 300, 200);
  });
}
BENCHMARK(BM_TranslucentOverTranslucent)->Arg(0)->Arg(1);

void BM_FullScreenAlphaBlitByPath(benchmark::State& state) {
  on_blend_path(state, [&] { full_screen_alpha_blit(state); });
}
BENCHMARK(BM_FullScreenAlphaBlitByPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Rotate(benchmark::State& state) {
  media::Surface sprite = sprite_picture(96, 96);
  double angle = 0;
  for (auto _ : state) benchmark::DoNotOptimize(media::transform::rotate(sprite, angle += 7.3));
}
BENCHMARK(BM_Rotate);

void BM_SmoothScale(benchmark::State& state) {
  media::Surface sprite = sprite_picture(256, 256);
  for (auto _ : state) benchmark::DoNotOptimize(media::transform::smoothscale(sprite, 72, 72));
}
BENCHMARK(BM_SmoothScale);

void BM_FilledPolygon(benchmark::State& state) {
  media::Surface screen = media::Surface::create(1280, 720);
  const std::vector<media::Vec2> quad = {{100, 100}, {900, 160}, {860, 190}, {80, 130}};
  for (auto _ : state) media::draw::polygon(screen, {255, 0, 0, 128}, quad);
}
BENCHMARK(BM_FilledPolygon);

}  // namespace
