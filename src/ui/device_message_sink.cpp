#include "ui/device_message_sink.h"

#include "ui/device_texts.h"
#include "ui/message_dialog.h"

namespace dorvath {

void DialogMessageSink::showMessage(const std::string& id) {
    ShowMessageText(engine_, loop_, DeviceMessageText(id));
}

void DialogMessageSink::watchNotOpened(const WatchNotOpened& why) {
    ShowMessageText(engine_, loop_, WatchNotOpenedText(why));
}

}  // namespace dorvath
