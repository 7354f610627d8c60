// The access point that creates the SDK's data singletons (session store,
// shared role record, SDK identity, device identity, product configuration,
// in that order) and holds a few values of its own. Created once, by the
// manager's creation at start-up, before the application delegate runs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/core/session/game_role_info.h"

namespace sdk {

class OrvelProduct;
class OrvelsMessage;
class User;

class DataTool {
 public:
  static DataTool& sharedInstance();

  DataTool(const DataTool&) = delete;
  DataTool& operator=(const DataTool&) = delete;

  // The session store, the product configuration and the SDK identity.
  static User& user();
  static OrvelProduct& product();
  static OrvelsMessage& sdkInfo();

  // The last role the game reported; main queue only.
  GameRoleInfo& sharedGameRolInfo() { return *sharedGameRolInfo_; }

  std::string communityStr() const;
  void setCommunityStr(std::string text);
  std::function<void()> cusCallBack() const;
  void setCusCallBack(std::function<void()> block);
  // Server and role id given to setFBShareServerId:roleId:, stored here; no
  // request sends them.
  std::string haldenServerId() const;
  void setHaldenServerId(std::string id);
  std::string haldenRoleId() const;
  void setHaldenRoleId(std::string id);
  // Adjust event token sent on a first registration.
  std::string adjRegister() const;
  void setAdjRegister(std::string token);

 private:
  DataTool();

  std::unique_ptr<GameRoleInfo> sharedGameRolInfo_;
  mutable std::mutex mutex_;
  std::string communityStr_;
  std::function<void()> cusCallBack_;
  std::string haldenServerId_;
  std::string haldenRoleId_;
  std::string adjRegister_;
};

}  // namespace sdk
