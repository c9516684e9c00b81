/*
 * Holds the current user, the administrator and, if the name is known, the issuer's user, and
 * tells whether a user is among them.
 */
#include "platform/Platform.Owners.h"

#include <algorithm>

namespace platform {

TrustedUsers::TrustedUsers(const std::string& issuerUser) : users_{CurrentUser(), AdministratorUser()} {
  if (const auto issuer = UserNamed(issuerUser)) users_.push_back(*issuer);
}

bool TrustedUsers::Includes(UserId user) const { return std::find(users_.begin(), users_.end(), user) != users_.end(); }

}  // namespace platform
