#include "ui/failed_operation.h"

#include <cstdio>

#include "data/track_database.h"
#include "ui/message_dialog.h"
#include "ui/texts.h"

namespace dorvath {
namespace {

// The first line of the message; the reason follows on the second.
const char* Heading(FailedOperation what) {
    switch (what) {
        case FailedOperation::Export:
            return Tr("エクスポートできませんでした");
        case FailedOperation::TrackFileSave:
            return Tr("トラックファイルを保存できませんでした");
        case FailedOperation::TrackFileOpen:
            return Tr("トラックファイルを読み込めませんでした");
        case FailedOperation::Database:
            return Tr("データベースのエラーです");
        case FailedOperation::Unexpected:
            return Tr("予期しないエラーが起きました");
        default:
            return "";
    }
}

}  // namespace

void EndFailedOperation(HtmlEngine& engine, EventLoop& loop, FailedOperation what,
                        const std::string& reason) {
    switch (what) {
        case FailedOperation::Watch:
            return;  // the sink has shown it
        case FailedOperation::Download:
        case FailedOperation::SettingsFile:
        case FailedOperation::MapLine:
        case FailedOperation::FirmwareFile:
            std::fprintf(stderr, "dorvath: %s\n", reason.c_str());
            return;
        default:
            ShowMessageDialog(engine, loop, kMessagePageExit, Heading(what), reason);
    }
}

bool RunDatabaseStep(HtmlEngine& engine, EventLoop& loop, const std::function<void()>& step) {
    const Result<> done = TryDatabase(step);
    if (!done) EndFailedOperation(engine, loop, FailedOperation::Database, done.reason);
    return done.ok;
}

}  // namespace dorvath
