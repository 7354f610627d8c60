/*
 * Builds the process-wide DataTool on first use and, while doing so, creates the session store,
 * role info, messages, device identity and product in a fixed order. user, product and sdkInfo
 * only forward to other singletons, and the remaining fields are guarded by DataTool's own mutex.
 */
#include "sdk/core/session/data_tool.h"

#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_message.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/hand_overs/startup_services.h"
#include "sdk/core/session/user.h"

namespace sdk {

DataTool& DataTool::sharedInstance() {
  // Never deleted, so the instance stays usable during exit; the function-local static makes its
  // creation on the first call thread-safe.
  static DataTool* instance = new DataTool();  // lives for the whole process
  return *instance;
}

DataTool::DataTool() {
  // These calls run while the static is still being initialized, so none of them may call
  // sharedInstance again.
  StartupServices& startup = HandOvers::startup();
  startup.createSessionStore();
  sharedGameRolInfo_ = std::make_unique<GameRoleInfo>();
  OrvelsMessage::sharedInstance();
  startup.createDeviceIdentity();
  OrvelProduct::sharedInstance();
}

User& DataTool::user() {
  return User::sharedInstance();
}
OrvelProduct& DataTool::product() {
  return OrvelProduct::sharedInstance();
}
OrvelsMessage& DataTool::sdkInfo() {
  return OrvelsMessage::sharedInstance();
}

#define SDK_LOCKED_FIELD(type, getter, setter, field) \
  type DataTool::getter() const {                     \
    std::lock_guard lock(mutex_);                     \
    return field;                                     \
  }                                                   \
  void DataTool::setter(type value) {                 \
    std::lock_guard lock(mutex_);                     \
    field = std::move(value);                         \
  }

// cusCallBack returns a copy of the stored function, so a caller can invoke it after the lock is
// released.
SDK_LOCKED_FIELD(std::string, communityStr, setCommunityStr, communityStr_)
SDK_LOCKED_FIELD(std::function<void()>, cusCallBack, setCusCallBack, cusCallBack_)
SDK_LOCKED_FIELD(std::string, haldenServerId, setHaldenServerId, haldenServerId_)
SDK_LOCKED_FIELD(std::string, haldenRoleId, setHaldenRoleId, haldenRoleId_)
SDK_LOCKED_FIELD(std::string, adjRegister, setAdjRegister, adjRegister_)

#undef SDK_LOCKED_FIELD

}  // namespace sdk
