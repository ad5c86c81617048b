#pragma once
// How device operations talk to the user: the pages implement these with their message
// dialogs and the loading dialog; the command line prints to standard error.
#include <string>

#include "data/message_id.h"

namespace dorvath {

// The one line every device problem is reported with (a message id: the pages and the
// command line show it in the user's language).
inline constexpr const char* kConnectionMessage = MessageId("端末とUSBの接続を確認して下さい");

// Why the watch could not be opened: not there (no node), or its node refused this user;
// then whether the udev rule is installed, and where the one to install lies.
struct WatchNotOpened {
    std::string deniedNode;
    bool ruleInstalled = false;
    std::string ruleSource;
};

class DeviceMessageSink {
  public:
    virtual ~DeviceMessageSink() = default;
    // A one-button message of one of the message ids above (and the settings' and the
    // firmware's); returns when the user has dismissed it.
    virtual void showMessage(const std::string& id) = 0;
    // The watch could not be opened (not there, or not ours to open).
    virtual void watchNotOpened(const WatchNotOpened& why) {
        (void)why;
        showMessage(kConnectionMessage);
    }
};

// The "Loading" indicator shown while the firmware is written. start() may wait a
// bounded time for the indicator to come up; stop() is called once on every path
// after a start(). Between them progress() tells how many of the blocks are through.
class LoadingIndicator {
  public:
    virtual ~LoadingIndicator() = default;
    virtual void start() = 0;
    virtual void progress(int done, int total) {
        (void)done;
        (void)total;
    }
    virtual void stop() = 0;
};

class NoLoadingIndicator : public LoadingIndicator {
  public:
    void start() override {}
    void stop() override {}
};

}  // namespace dorvath
