#include "camera_permission.h"

// Apple builds take the real layer from camera_permission_apple.mm.
#if !defined(__APPLE__)
namespace camera_permission {

std::unique_ptr<Authorizer> system_authorizer() { return nullptr; }

}  // namespace camera_permission
#endif
