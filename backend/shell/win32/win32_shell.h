#pragma once
// What the Windows shell offers besides DesktopShell.
#include <string>

namespace tessaly::shell {

// The web view's user-data folder: the executable's file name inside the roaming
// application-data folder; "" when Windows cannot name that folder.
std::string webViewUserDataFolder();

}  // namespace tessaly::shell
