// The camera authorisation on AVFoundation (Apple builds only).
#import <AVFoundation/AVFoundation.h>

#include "camera_permission.h"

namespace camera_permission {
namespace {

class AvFoundationAuthorizer : public Authorizer {
 public:
  AuthorizationStatus authorization_status() override {
    switch ([AVCaptureDevice authorizationStatusForMediaType:AVMediaTypeVideo]) {
      case AVAuthorizationStatusNotDetermined: return AuthorizationStatus::NotDetermined;
      case AVAuthorizationStatusRestricted: return AuthorizationStatus::Restricted;
      case AVAuthorizationStatusDenied: return AuthorizationStatus::Denied;
      case AVAuthorizationStatusAuthorized: return AuthorizationStatus::Authorized;
    }
    return AuthorizationStatus::Unknown;
  }

  void request_access(std::function<void(bool granted)> completion_handler) override {
    auto handler = std::make_shared<std::function<void(bool)>>(std::move(completion_handler));
    [AVCaptureDevice requestAccessForMediaType:AVMediaTypeVideo
                             completionHandler:^(BOOL granted) {
                               (*handler)(granted == YES);
                             }];
  }
};

}  // namespace

std::unique_ptr<Authorizer> system_authorizer() {
  // Weakly linked: an AVFoundation that cannot be loaded leaves the class missing.
  if (NSClassFromString(@"AVCaptureDevice") == nil) return nullptr;
  return std::make_unique<AvFoundationAuthorizer>();
}

}  // namespace camera_permission
