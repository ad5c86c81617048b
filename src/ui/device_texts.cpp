#include "ui/device_texts.h"

#include "ui/texts.h"

namespace dorvath {

std::string DeviceMessageText(const std::string& id) { return Tr(id.c_str()); }

std::string WatchNotOpenedText(const WatchNotOpened& why) {
    if (why.deniedNode.empty()) return Tr(kConnectionMessage);
    const std::string first = TrFormat("端末 %s を開く権限がありません。", why.deniedNode);
    if (why.ruleInstalled)
        return first + "\n" + Tr("udevルールは入っています。端末をUSBから抜いて挿し直して下さい。");
    return first + "\n" + Tr("次のコマンドでudevルールを入れて下さい:") + " sudo cp '" +
           why.ruleSource +
           "' /etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger";
}

std::string DownloadProgressText(const LogProgress& at) {
    return TrFormat("履歴%d %d-%d", at.log, at.records, at.read);
}

}  // namespace dorvath
