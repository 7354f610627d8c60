/*
 * Copies one role record into another through the public setters, so copied fields pass the same
 * null-to-empty text conversion as reported values.
 */
#include "sdk/core/session/game_role_info.h"

namespace sdk {

void GameRoleInfo::setValue_sFromRole(const GameRoleInfo& other) {
  // Copying a record onto itself is skipped.
  if (&other == this) return;
  const platform::Value serverName(other.server_name_), serverId(other.server_id_),
      level(other.game_role_level_), vip(other.vip_level_), name(other.game_role_name_),
      id(other.game_role_id_);
  setServer_name(&serverName);
  setServer_id(&serverId);
  setGame_role_level(&level);
  setVip_level(&vip);
  setGame_role_name(&name);
  setGame_role_id(&id);
}

}  // namespace sdk
