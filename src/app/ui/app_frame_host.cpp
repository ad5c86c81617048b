#include "app/ui/app_frame_host.h"

#include <atomic>
#include <mutex>

#include "tiles/tile_service.h"
#include "ui/file_choice.h"
#include "ui/top_frame_wnd.h"
#ifdef DORVATH_HAVE_DESKTOP
#include "desktop/desktop_window.h"
#include "engine/page_text.h"
#endif

namespace dorvath {
namespace {
#ifdef DORVATH_HAVE_DESKTOP
Rect ToRect(const DesktopRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
#endif
}  // namespace

void DesktopLink::setTop(CTopFrameWnd* top) {
    std::lock_guard lock(mutex_);
    top_ = top;
}

void DesktopLink::windowRect(const Rect& r) {
    std::lock_guard lock(mutex_);
    if (top_) top_->onWindowRect(r);
}

FrameZone DesktopLink::hitTest(int x, int y) {
    std::lock_guard lock(mutex_);
    return top_ ? top_->hitTest(x, y) : FrameZone::Client;
}

void AppFrameHost::minimize() {
#ifdef DORVATH_HAVE_DESKTOP
    if (window_) window_->minimize();
#endif
}

void AppFrameHost::moveResize(const Rect& r) {
#ifdef DORVATH_HAVE_DESKTOP
    if (window_) window_->moveResize({r.left, r.top, r.width(), r.height()});
#else
    (void)r;
#endif
}

Rect AppFrameHost::desktopRect() const {
#ifdef DORVATH_HAVE_DESKTOP
    if (window_) return ToRect(window_->monitorGeometry());
#endif
    auto [w, h] = ctx_.engine.input().frameSize("");
    return {0, 0, w, h};
}

std::optional<Rect> AppFrameHost::taskbarRect() const {
#ifdef DORVATH_HAVE_DESKTOP
    if (window_)
        return TaskbarFromWorkArea(ToRect(window_->monitorGeometry()),
                                   ToRect(window_->monitorWorkArea()));
#endif
    return std::nullopt;
}

FrameHost::FileChoice AppFrameHost::chooseFile(const FileDialogSpec& spec) {
    FileChoice c;
#ifdef DORVATH_HAVE_DESKTOP
    if (!window_) return c;
    NativeFileRequest r;
    r.save = spec.mode == FileDialogMode::Save;
    r.title = spec.title;
    for (const FileFilter& f : spec.filters) {
        r.filters.push_back({f.label, SplitPatterns(f.pattern)});
    }
    r.folder = spec.initialFolder.string();
    r.overwritePrompt = spec.overwritePrompt;
    r.several = spec.several;
    NativeFileAnswer a = window_->chooseFile(r);
    if (a.path) c.path = *a.path;
    for (const std::string& p : a.paths) c.paths.emplace_back(p);
    c.filterIndex = a.filterIndex;
#else
    (void)spec;
#endif
    return c;
}

void AppFrameHost::openShippedFile(const std::string& relativePath) {
#ifdef DORVATH_HAVE_DESKTOP
    if (window_) {
        window_->openExternally(
            LocalizedFile(ctx_.shippedDir / relativePath, ctx_.language).string());
        return;
    }
#endif
    ctx_.open("/" + relativePath);  // a new tab of the user's browser
}

std::string AppFrameHost::mapServiceAddress() const {
    return ctx_.tileServer.empty() ? std::string() : ServiceBaseAddress(ctx_.tileServer);
}

}  // namespace dorvath
