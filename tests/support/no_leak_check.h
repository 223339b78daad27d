#pragma once

// For tests that make SDL probe real screens: the X, Wayland and DRM libraries
// it loads keep a few allocations the leak checker cannot even name. Our own
// code's leaks are checked by the tests under the dummy driver.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace test_support {

// Turns leak checking off for its lifetime (only in sanitizer builds).
struct NoLeakCheck {
  NoLeakCheck() {
    if (__lsan_disable) __lsan_disable();
  }
  ~NoLeakCheck() {
    if (__lsan_enable) __lsan_enable();
  }
  NoLeakCheck(const NoLeakCheck&) = delete;
  NoLeakCheck& operator=(const NoLeakCheck&) = delete;
};

}  // namespace test_support
