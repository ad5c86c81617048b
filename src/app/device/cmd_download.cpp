// `dorvath download`: copies the watch's new logs into velcan.db, printing each progress
// text on its own line. Ctrl+C stops it like the dialog's "キャンセル": the runs stored
// so far stay, and it exits with 130.
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <stop_token>
#include <system_error>
#include <thread>

#include "app/commands.h"
#include "app/device/watch_cli.h"
#include "data/c_format.h"
#include "data/track_database.h"
#include "device/log_download.h"
#include "device/watch_finder.h"
#include "ui/device_texts.h"

namespace dorvath {
namespace {

constexpr int kInterruptedStatus = 128 + SIGINT;

// While it lives, the first Ctrl+C requests a stop on `stop`. SIGINT is blocked in the
// calling thread (and in the threads it starts), so that no transfer of the download is
// cut short by it; a small thread reads it from a signalfd and asks. A second Ctrl+C ends
// the program at once: that thread then takes SIGINT with its default action.
class CtrlCStops {
  public:
    explicit CtrlCStops(std::stop_source stop) {
        // Started with SIGINT ignored (in the background of a script): it stays so.
        struct sigaction current {};
        if (sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        if (pthread_sigmask(SIG_BLOCK, &set, &oldMask_) != 0) return;
        blocked_ = true;
        signals_ = signalfd(-1, &set, SFD_CLOEXEC);
        end_ = eventfd(0, EFD_CLOEXEC);
        if (signals_ < 0 || end_ < 0) {
            release();
            return;
        }
        try {
            thread_ = std::thread([this, stop]() mutable { watch(stop); });
        } catch (const std::system_error&) {
            // Without the thread Ctrl+C ends the program, as it did before it could stop.
            release();
        }
    }
    ~CtrlCStops() {
        if (thread_.joinable()) {
            const uint64_t one = 1;
            while (write(end_, &one, sizeof one) < 0 && errno == EINTR) {
            }
            thread_.join();
        }
        release();
    }
    CtrlCStops(const CtrlCStops&) = delete;
    CtrlCStops& operator=(const CtrlCStops&) = delete;

  private:
    void watch(std::stop_source& stop) const {
        pollfd fds[2] = {{signals_, POLLIN, 0}, {end_, POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            if (!fds[0].revents) continue;
            signalfd_siginfo info{};
            if (read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
            stop.request_stop();
            // The next Ctrl+C comes to this thread, the only one that lets it in.
            fds[0].fd = -1;
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGINT);
            pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        }
    }
    void release() {
        if (signals_ >= 0) close(signals_);
        if (end_ >= 0) close(end_);
        signals_ = end_ = -1;
        if (blocked_) pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
        blocked_ = false;
    }

    sigset_t oldMask_{};
    bool blocked_ = false;
    int signals_ = -1;
    int end_ = -1;
    std::thread thread_;
};

}  // namespace

int DownloadCommand(Program& program, const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: dorvath download\n");
        return 2;
    }
    StartLogic(program);
    std::string path = program.watches.findPath();
    if (path.empty()) {
        std::fprintf(stderr, "%s\n", WatchNotOpenedText(program.watches.notOpened()).c_str());
        return 2;
    }
    std::stop_source stop;
    CtrlCStops ctrlC(stop);
    DownloadOutcome out = RunDownload(
        program.watches, path, program.db,
        [](const LogProgress& at) {
            std::printf("%s\n", DownloadProgressText(at).c_str());
            std::fflush(stdout);
        },
        stop.get_token());
    if (!out) std::fprintf(stderr, "%s\n", out.reason.c_str());
    for (const std::string& why : out->stats.refused)
        std::fprintf(stderr, "dorvath download: not stored: %s\n", why.c_str());
    const bool cancelled = out->result == kDownloadCancelled;
    std::printf("stored %d, skipped %d%s%s\n", out->stats.stored, out->stats.skipped,
                out->stats.refused.empty()
                    ? ""
                    : CFormat(", refused %u", out->stats.refused.size()).c_str(),
                cancelled ? ", cancelled" : "");
    std::fflush(stdout);
    if (cancelled) return kInterruptedStatus;
    return out->result == kDownloadComplete && out->stats.refused.empty() ? 0 : 1;
}

}  // namespace dorvath
