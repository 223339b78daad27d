/*
 * Tests the event queue and the time module. Posted events come back from get in posting order,
 * and typed attributes, allowed only on user events, hold their values until the event is read,
 * cleared or shut down. Timers post events per elapsed period of whichever tick source is active;
 * use_manual_ticks replaces the real clock with one the test drives. Clock and event::wait run on
 * that clock, while wait's timeout is real time.
 */
#include "media/event.h"

#include <chrono>
#include <memory>

#include "media_fixture.h"

using media::Rect;
namespace event = media::event;
namespace mtime = media::time;

namespace {

// User event types are numbered from USEREVENT upward.
constexpr std::uint32_t WIPE = event::USEREVENT + 1;
constexpr std::uint32_t SPAWN = event::USEREVENT + 2;

std::vector<std::uint32_t> types(const std::vector<event::Event>& events) {
  std::vector<std::uint32_t> out;
  for (const auto& e : events) out.push_back(e.type);
  return out;
}

// Only the type is set; every other field keeps Event's default.
event::Event of_type(std::uint32_t type) {
  event::Event e;
  e.type = type;
  return e;
}

}  // namespace

TEST_F(MediaTest, EventsComeInQueueOrderWithTheirAttributes) {
  auto payload = std::make_shared<int>(42);
  event::post(of_type(SPAWN));
  event::Event wipe = of_type(WIPE);
  wipe.attrs["sprite"] = payload;
  wipe.attrs["rect"] = Rect{1, 2, 3, 4};
  event::post(std::move(wipe));
  event::Event key = of_type(event::KEYDOWN);
  key.key = event::K_ESCAPE;
  event::post(key);
  event::post(of_type(event::QUIT));

  const auto got = event::get();
  ASSERT_EQ(types(got), (std::vector<std::uint32_t>{SPAWN, WIPE, event::KEYDOWN, event::QUIT}));
  EXPECT_FALSE(got[0].has("sprite"));
  // The attribute keeps the same shared_ptr, so the comparison is by pointer. A wrong type or a
  // missing name throws MediaError.
  EXPECT_EQ(got[1].get<std::shared_ptr<int>>("sprite"), payload);
  EXPECT_EQ(got[1].get<Rect>("rect"), Rect(1, 2, 3, 4));
  EXPECT_THROW(got[1].get<int>("rect"), media::MediaError);
  EXPECT_THROW(got[1].get<Rect>("nothing"), media::MediaError);
  EXPECT_EQ(got[2].key, event::K_ESCAPE);
  // get drains the queue, so a second call returns nothing.
  EXPECT_TRUE(event::get().empty());
}

TEST_F(MediaTest, PostedPayloadIsFreedWhenReadClearedOrShutDown) {
  auto payload = std::make_shared<int>(1);
  auto post_with_payload = [&] {
    event::Event e = of_type(WIPE);
    e.attrs["sprite"] = payload;
    event::post(std::move(e));
  };
  post_with_payload();
  // One count is the test's own, the other is the queued event's copy.
  EXPECT_EQ(payload.use_count(), 2);  // kept alive while queued
  {
    const auto got = event::get();
    EXPECT_EQ(payload.use_count(), 2);  // now held by the returned event
  }
  EXPECT_EQ(payload.use_count(), 1);

  post_with_payload();
  event::clear();
  EXPECT_EQ(payload.use_count(), 1);
  EXPECT_TRUE(event::get().empty());

  post_with_payload();
  // quit drops queued events and their payloads, and a new init starts with an empty queue.
  media::quit();
  EXPECT_EQ(payload.use_count(), 1);
  media::init();
  EXPECT_TRUE(event::get().empty());
}

TEST_F(MediaTest, AttributesNeedAUserEvent) {
  event::Event e = of_type(event::QUIT);
  e.attrs["x"] = 1;
  // Both posts are refused with ValueError: attributes on QUIT, and the bare type 0x1234.
  EXPECT_THROW(event::post(e), media::ValueError);
  EXPECT_THROW(event::post(of_type(0x1234)), media::ValueError);
}

TEST_F(MediaTest, TimerPostsOneEventPerElapsedPeriodOfTheDrivenClock) {
  // The timer starts at manual tick 1000 with period 100, so its first event falls due at 1100,
  // not 1099.
  mtime::use_manual_ticks(1000);
  mtime::set_timer(SPAWN, 100);
  mtime::set_manual_ticks(1099);
  EXPECT_TRUE(event::get().empty());
  mtime::set_manual_ticks(1100);
  EXPECT_EQ(types(event::get()), std::vector<std::uint32_t>{SPAWN});
  mtime::advance_manual_ticks(250);  // 1350: periods at 1200 and 1300
  event::post(of_type(WIPE));
  // WIPE, posted before this get, comes ahead of both SPAWNs, so due timer events are appended
  // when get runs.
  EXPECT_EQ(types(event::get()), (std::vector<std::uint32_t>{WIPE, SPAWN, SPAWN}));
  mtime::wait(50);  // the manual clock advances instead of sleeping
  // 1350 + 50 = 1400 completes one more period, giving one SPAWN.
  EXPECT_EQ(mtime::get_ticks(), 1400u);
  EXPECT_EQ(types(event::get()), std::vector<std::uint32_t>{SPAWN});
  // A period of 0 stops the timer; a further 1000 ms posts nothing.
  mtime::set_timer(SPAWN, 0);
  mtime::advance_manual_ticks(1000);
  EXPECT_TRUE(event::get().empty());
}

TEST_F(MediaTest, TimerKeepsItsDeadlineAcrossTickSources) {
  mtime::set_timer(SPAWN, 1000);
  // The deadline is kept as time remaining, so after switching at manual tick 5 it falls due near
  // 1005: nothing at 900, one SPAWN at 1010.
  mtime::use_manual_ticks(5);  // about 1000 ms still to go
  mtime::set_manual_ticks(900);
  EXPECT_TRUE(event::get().empty());
  mtime::set_manual_ticks(1010);
  EXPECT_EQ(types(event::get()), std::vector<std::uint32_t>{SPAWN});
}

TEST_F(MediaTest, RealTicksStartAtInit) {
  EXPECT_FALSE(mtime::manual_ticks_active());
  const auto start = mtime::get_ticks();
  // Real ticks count from init, so right after the fixture's set-up they are below one second.
  EXPECT_LT(start, 1000u);
  mtime::wait(20);
  EXPECT_GE(mtime::get_ticks(), start + 20);
}

TEST_F(MediaTest, ClockReportsFramesPerSecond) {
  mtime::use_manual_ticks(0);
  media::Clock clock;
  // The first tick has no previous frame, so it reports 0 ms and fps stays 0.
  EXPECT_EQ(clock.tick(), 0u);
  EXPECT_EQ(clock.get_fps(), 0.0);
  for (int i = 0; i < 20; ++i) {
    // Frames alternate 30 ms and 10 ms, averaging 20 ms, which is 50 frames per second.
    mtime::advance_manual_ticks(i % 2 ? 10 : 30);
    clock.tick();
  }
  EXPECT_DOUBLE_EQ(clock.get_fps(), 50.0);
  mtime::advance_manual_ticks(40);
  // tick returns the milliseconds since the previous tick, here the 40 just advanced.
  EXPECT_EQ(clock.tick(), 40u);
}

// The wait is real time: it ends at once for a queued event (and leaves it
// queued), else after its timeout, and never moves a driven clock.
TEST_F(MediaTest, WaitEndsForAnEventAndLeavesItQueued) {
  mtime::use_manual_ticks(100);
  EXPECT_FALSE(event::wait(15));
  event::post(of_type(SPAWN));
  event::post(of_type(event::QUIT));
  const auto start = std::chrono::steady_clock::now();
  // A 60 s timeout that returns in under 30 s shows wait ended because an event was already
  // queued.
  EXPECT_TRUE(event::wait(60000));
  EXPECT_TRUE(event::wait(60000));  // still pending
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(types(event::get()), (std::vector<std::uint32_t>{SPAWN, event::QUIT}));
  EXPECT_FALSE(event::wait(0));
  // event::wait never advanced the manual clock, which is still at 100.
  EXPECT_EQ(mtime::get_ticks(), 100u);
}

// Without init, event calls throw. init and quit are each safe to repeat, and is_initialized
// follows the last one.
TEST(EventLifeTest, EventsNeedTheLayer) {
  EXPECT_THROW(event::wait(0), media::MediaError);
  EXPECT_THROW(event::get(), media::MediaError);
  media::init();
  media::init();  // again: no effect
  EXPECT_TRUE(media::is_initialized());
  media::quit();
  media::quit();
  EXPECT_FALSE(media::is_initialized());
}
