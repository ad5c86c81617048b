#pragma once
// The frame page's window: the desktop window when there is one, else the browser tab.
#include <atomic>
#include <mutex>

#include "engine/app_frame.h"
#include "ui/frame_geometry.h"
#include "ui/frame_host.h"

namespace dorvath {

class DesktopWindow;
class CTopFrameWnd;

// What the desktop window's thread and the pages share, made by main() and handed to both:
// the window the application runs in (null in browser mode, set before the frame is
// created), and the frame its hit test asks, under a lock that the frame's end also takes,
// so a press during shut-down finds no frame rather than a dead one.
class DesktopLink {
  public:
    void setWindow(DesktopWindow* w) { window_ = w; }
    DesktopWindow* window() const { return window_; }
    void setTop(CTopFrameWnd* top);
    FrameZone hitTest(int x, int y);
    // The window moved or changed size (screen coordinates); any thread.
    void windowRect(const Rect& r);

  private:
    std::atomic<DesktopWindow*> window_{nullptr};
    std::mutex mutex_;
    CTopFrameWnd* top_ = nullptr;
};

class AppFrameHost : public FrameHost {
  public:
    AppFrameHost(AppContext& ctx, DesktopWindow* window) : ctx_(ctx), window_(window) {}

    void minimize() override;
    void moveResize(const Rect& r) override;
    Rect desktopRect() const override;
    std::optional<Rect> taskbarRect() const override;
    void close() override { ctx_.close(); }
    void openShippedFile(const std::string& relativePath) override;
    std::string mapServiceAddress() const override;
    bool hasFileChooser() const override { return window_ != nullptr; }
    FileChoice chooseFile(const FileDialogSpec& spec) override;

  private:
    AppContext& ctx_;
    DesktopWindow* window_;
};

}  // namespace dorvath
