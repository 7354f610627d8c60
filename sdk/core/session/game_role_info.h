// The role record reported to the account service. Six text fields; every
// setter turns an absent or null value into "" and anything else into its
// "%@" text, so numbers are accepted. Not thread-safe: used on the main queue.
#pragma once

#include <string>

#include "platform/foundation/value.h"

namespace sdk {

class GameRoleInfo {
 public:
  const std::string& server_name() const { return server_name_; }
  const std::string& server_id() const { return server_id_; }
  const std::string& game_role_level() const { return game_role_level_; }
  const std::string& vip_level() const { return vip_level_; }
  const std::string& game_role_name() const { return game_role_name_; }
  const std::string& game_role_id() const { return game_role_id_; }

  void setServer_name(const platform::Value* value) { server_name_ = text(value); }
  void setServer_id(const platform::Value* value) { server_id_ = text(value); }
  void setGame_role_level(const platform::Value* value) { game_role_level_ = text(value); }
  void setVip_level(const platform::Value* value) { vip_level_ = text(value); }
  void setGame_role_name(const platform::Value* value) { game_role_name_ = text(value); }
  void setGame_role_id(const platform::Value* value) { game_role_id_ = text(value); }

  // Copies all six fields from another record.
  void setValue_sFromRole(const GameRoleInfo& other);

 private:
  static std::string text(const platform::Value* value) {
    return value == nullptr || value->isNull() ? std::string() : value->description();
  }

  std::string server_name_;
  std::string server_id_;
  std::string game_role_level_ = "0";
  std::string vip_level_ = "0";
  std::string game_role_name_;
  std::string game_role_id_;
};

}  // namespace sdk
