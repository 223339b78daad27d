#pragma once

// The operating system whose steps the camera and its error page follow. The
// real program is fixed to the system it was built for; tests pick any.
enum class HostSystem { Windows, MacOS, Other };

constexpr HostSystem build_host_system() {
#if defined(_WIN32)
  return HostSystem::Windows;
#elif defined(__APPLE__)
  return HostSystem::MacOS;
#else
  return HostSystem::Other;
#endif
}
