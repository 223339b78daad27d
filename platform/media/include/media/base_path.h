#pragma once
#include <string>

namespace media {

// The folder that holds the running program, absolute and ending with a path
// separator (on macOS an app bundle's resource folder). Works before init().
// Throws MediaError where the system cannot tell.
std::string base_path();

}  // namespace media
