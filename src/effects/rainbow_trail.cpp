/*
 * Paints, erases and washes a unicorn's rainbow trail on a screen-sized transparent picture.
 * add_segment draws seven stripes across each stretch of the path and resets the idle clock. Once
 * lifetime ms pass with no new segment, update erases the oldest segment each frame and kills the
 * sprite when none remain. check_rainbow_wash tests body-part squares against every trail and
 * posts an event for each square over paint. wash clears such a square and plays a throttled
 * squeak from the set that the first trail loads.
 */
#include "effects/rainbow_trail.h"

#include <iostream>
#include <memory>
#include <string>

#include "media/draw.h"
#include "media/event.h"
#include "media/time.h"
#include "random.h"
#include "settings.h"
#include "utils.h"

namespace {

constexpr media::Color kClear{0, 0, 0, 0};
constexpr int kSqueakCount = 14;
constexpr int kFadeMs = 50;

double band_thickness() { return 100.0 * settings::UI_SCALE; }

// Signed difference of two tick stamps, so a clock set back in tests never wraps.
std::int64_t ms_between(std::uint32_t earlier, std::uint32_t later) {
  return static_cast<std::int64_t>(later) - static_cast<std::int64_t>(earlier);
}

// Moves [pos, pos + size) inside [start, start + extent) along one axis, without
// resizing; a span as long as the extent or longer goes to its start.
int move_inside(int pos, int size, int start, int extent) {
  if (size >= extent) return start;
  if (pos < start) return start;
  // With an extent of 800 from 0, a 60 px square at 780 moves to 740, and one at -10 moves to 0.
  if (pos + size > start + extent) return start + extent - size;
  return pos;
}

bool has_painted_pixel(const media::Surface& picture, const media::Rect& area) {
  // A pixel counts as painted when its top byte is non-zero. The caller keeps the area inside the
  // picture.
  const std::uint32_t* pixels = picture.pixels();
  const int pitch = picture.pitch_pixels();
  for (int y = area.y; y < area.bottom(); ++y) {
    // Rows are stepped by pitch_pixels rather than by the width.
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = area.x; x < area.right(); ++x) {
      if ((row[x] >> 24) != 0) return true;
    }
  }
  return false;
}

}  // namespace

const std::array<media::Color, 7> RainbowTrail::COLORS = {{
    {255, 0, 0},
    {255, 127, 0},
    {255, 255, 0},
    {0, 255, 0},
    {0, 0, 255},
    {75, 0, 130},
    {148, 0, 211},
}};

std::optional<std::vector<media::Sound>>& RainbowTrail::sounds() {
  static auto* const set = new std::optional<std::vector<media::Sound>>();
  return *set;
}

void RainbowTrail::load_sounds() {
  auto& set = sounds();
  // Only the first call loads. Later trails share the same set, even when some files failed.
  if (set) return;
  set.emplace();
  for (int i = 1; i <= kSqueakCount; ++i) {
    const std::string path = get_asset_path("assets/rainbow-squeek" + std::to_string(i) + ".mp3");
    try {
      // A file that fails to load is skipped with a warning, so the set may hold fewer than 14
      // squeaks, or none.
      set->emplace_back(path);
    } catch (const media::SoundLoadError& e) {
      std::cout << "Warning: Could not load sound file " << path << ". Error: " << e.what()
                << std::endl;
    }
  }
}

RainbowTrail::RainbowTrail(int screen_width, int screen_height) {
  load_sounds();
  image = media::Surface::create(screen_width, screen_height);
  rect = image.get_rect();
  // Starts the idle clock at creation, so a trail that is given no segment begins erasing after
  // lifetime ms.
  last_update_time = media::time::get_ticks();
}

void RainbowTrail::add_segment(media::Vec2 start_pos, media::Vec2 end_pos) {
  last_update_time = media::time::get_ticks();
  // Recorded even when its length is zero, so the erase queue keeps one entry for every call.
  segments.emplace_back(start_pos, end_pos);
  const media::Vec2 d = end_pos - start_pos;
  const double length = d.length();
  if (length == 0) return;
  // A unit normal to the segment; offsets along it place the stripes across the band.
  const media::Vec2 perp_v = media::Vec2{-d.y, d.x} / length;
  const double total_thickness = band_thickness();
  const double stripe_thickness_float = total_thickness / static_cast<double>(COLORS.size());
  for (std::size_t i = 0; i < COLORS.size(); ++i) {
    // At a thickness of 100, each stripe is about 14.3 px wide: red runs from -50 to -35.7 and
    // violet from 35.7 to 50.
    const double y_start_offset = -total_thickness / 2.0 + static_cast<double>(i) * stripe_thickness_float;
    const double y_end_offset = -total_thickness / 2.0 + static_cast<double>(i + 1) * stripe_thickness_float;
    media::draw::polygon(image, COLORS[i],
                         {start_pos + perp_v * y_start_offset, end_pos + perp_v * y_start_offset,
                          end_pos + perp_v * y_end_offset, start_pos + perp_v * y_end_offset});
  }
}

void RainbowTrail::_erase_segment(media::Vec2 start_pos, media::Vec2 end_pos) {
  const media::Vec2 d = end_pos - start_pos;
  const double length = d.length();
  if (length == 0) {
    // A zero-length segment has no direction, so a circle is cleared around the point instead; at
    // UI_SCALE 1.0 its radius is 52.
    const int radius = static_cast<int>(band_thickness() / 2 + 2);
    media::draw::circle(image, kClear, start_pos, radius);
    return;
  }
  // 2.5 px wider on each side than the band, so its border pixels go as well.
  const media::Vec2 perp_v = media::Vec2{-d.y, d.x} / length;
  const double h = (band_thickness() + 5) / 2;
  media::draw::polygon(image, kClear,
                       {start_pos + perp_v * h, start_pos - perp_v * h, end_pos - perp_v * h,
                        end_pos + perp_v * h});
}

void RainbowTrail::update(const sprite::UpdateArgs&) {
  const std::uint32_t now = media::time::get_ticks();
  // Once shrinking starts it is never switched off, so segments added later join the erase queue.
  if (!is_shrinking && ms_between(last_update_time, now) > lifetime) is_shrinking = true;
  if (!is_shrinking) return;
  if (segments.empty()) {
    kill();
    return;
  }
  // Copied out before the erase, which removes the element from the vector.
  const Segment oldest = segments.front();
  segments.erase(segments.begin());
  _erase_segment(oldest.first, oldest.second);
}

void RainbowTrail::wash(const media::Rect& wash_rect) {
  // The square is cleared even when no squeak plays.
  image.fill(kClear, wash_rect);
  const std::uint32_t now = media::time::get_ticks();
  const auto& set = sounds();
  if (!set || set->empty()) return;
  // With a cool-down of 200 after a squeak at tick 1000, a wash at 1150 stays silent and one at
  // 1201 plays.
  if (ms_between(last_sound_play_time, now) <= sound_cooldown) return;
  // Fades the previous squeak before starting the next, so it does not run under the new one.
  stop_washing_sound();
  last_sound_play_time = now;
  const media::Sound& squeak = random_gen::choice(*set);
  wash_channel = squeak.play();
}

void RainbowTrail::stop_washing_sound() {
  // Fades whatever plays on the remembered channel, even if it is no longer ours.
  if (wash_channel && wash_channel->get_sound() != nullptr && wash_channel->get_busy()) {
    wash_channel->fadeout(kFadeMs);
    // The channel is forgotten only after a fade starts. An idle channel stays remembered until
    // the next squeak replaces it.
    wash_channel.reset();
  }
}

void check_rainbow_wash(sprite::LayeredGroup& sprites, const BodyPartMetrics& body_part_metrics,
                        std::uint32_t rainbow_wash_event) {
  for (const sprite::SpritePtr& sprite : sprites.sprites()) {
    // Only sprites whose dynamic type is RainbowTrail are tested.
    auto trail = std::dynamic_pointer_cast<RainbowTrail>(sprite);
    if (!trail) continue;
    const media::Rect bounds = trail->rect;
    // The square is tested against the picture's own area, which starts at 0,0.
    const media::Rect picture_area = trail->image.get_rect();
    for (const auto& [name, metric] : body_part_metrics) {
      const int r = metric.radius;
      media::Rect square{metric.center.first - r, metric.center.second - r, 2 * r, 2 * r};
      // Near an edge the square is shifted inward, not clipped: the wipe stays full size.
      square.x = move_inside(square.x, square.w, bounds.x, bounds.w);
      square.y = move_inside(square.y, square.h, bounds.y, bounds.h);
      if (!picture_area.contains(square)) continue;  // larger than the trail
      // Each body part over paint posts its own event, so two hands over one trail post two
      // events.
      if (!has_painted_pixel(trail->image, square)) continue;
      media::event::Event event;
      event.type = rainbow_wash_event;
      event.attrs["trail_instance"] = trail;
      event.attrs["wash_rect"] = square;
      media::event::post(std::move(event));
    }
  }
}
