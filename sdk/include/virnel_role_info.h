// VirnelRoleInfo: the role the game reports (VirnelLoginKit::setGameRoleInfo).
// Plain values; the SDK copies them when the role is reported. `server_id`
// starts absent, the levels start at "0", the other fields empty.
#pragma once

#include <optional>
#include <string>

namespace sdk {

class VirnelRoleInfo {
 public:
  std::string server_name;
  std::optional<std::string> server_id;
  std::string vip_level = "0";
  std::string game_role_name;
  std::string game_role_id;
  std::string game_role_level = "0";

  // Copies every field but `server_id` from another role.
  void setValuesFromRoleInfo(const VirnelRoleInfo& other) {
    server_name = other.server_name;
    vip_level = other.vip_level;
    game_role_name = other.game_role_name;
    game_role_id = other.game_role_id;
    game_role_level = other.game_role_level;
  }
};

}  // namespace sdk
