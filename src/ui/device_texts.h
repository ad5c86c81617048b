#pragma once
// What the device and settings layers tell, worded for the user in the language in use:
// their message ids, why the watch could not be opened, the download's progress line.
#include <string>

#include "device/device_messages.h"
#include "device/log_download.h"

namespace dorvath {

// A message id of the device or settings layer in the user's language.
std::string DeviceMessageText(const std::string& id);
// That the node refused and how to get the udev rule (copy it in, or, when it is installed
// already, plug the watch in again); the connection line when no node refused. A second
// line, when there is one, follows a "\n".
std::string WatchNotOpenedText(const WatchNotOpened& why);
// "履歴2 640-128": the log and its records read so far.
std::string DownloadProgressText(const LogProgress& at);

}  // namespace dorvath
