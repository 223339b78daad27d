#include "error_trace.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "camera.h"

using ::testing::HasSubstr;

// Outside any unnamed namespace so that the chain of calls can name it.
[[noreturn]] __attribute__((noinline)) void fail_deep_inside() { throw TracedError("deep failure"); }

TEST(ErrorTrace, OwnErrorPrintsCauseThenCallsThenKindAndText) {
  std::ostringstream out;
  try {
    try {
      fail_deep_inside();
    } catch (...) {
      throw CameraAccessError(std::current_exception());
    }
  } catch (const CameraAccessError& e) {
    print_trace(out, e);
  }
  const std::string text = out.str();
  const auto cause = text.find("TracedError: deep failure");
  const auto kind = text.rfind("CameraAccessError");
  ASSERT_NE(cause, std::string::npos);
  ASSERT_NE(kind, std::string::npos);
  EXPECT_LT(cause, kind);  // the cause comes first, the error's own line last
  EXPECT_THAT(text, HasSubstr("fail_deep_inside"));  // the chain of calls names functions
  EXPECT_EQ(text.substr(text.size() - 18), "CameraAccessError\n");
}

TEST(ErrorTrace, ForeignErrorPrintsKindAndText) {
  std::ostringstream out;
  print_trace(out, std::out_of_range("index 7"));
  EXPECT_EQ(out.str(), "out_of_range: index 7\n");
  std::ostringstream unknown;
  print_trace(unknown, std::make_exception_ptr(42));
  EXPECT_THAT(unknown.str(), HasSubstr("unknown error"));
}
