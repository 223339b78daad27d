#pragma once
#include <functional>
#include <memory>

// The two calls of macOS's camera authorisation that the camera needs. The real
// layer exists only in Apple builds; elsewhere the system has none.
namespace camera_permission {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized, Unknown };

class Authorizer {
 public:
  virtual ~Authorizer() = default;
  virtual AuthorizationStatus authorization_status() = 0;
  // Asks the user; the system later calls `completion_handler` with the answer,
  // possibly on a thread of its own.
  virtual void request_access(std::function<void(bool granted)> completion_handler) = 0;
};

// The system's authorisation, or null when it cannot be reached.
std::unique_ptr<Authorizer> system_authorizer();

}  // namespace camera_permission
