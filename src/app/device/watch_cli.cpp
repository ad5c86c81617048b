#include "app/device/watch_cli.h"

#include <cstdio>

#include "app/commands.h"
#include "device/sim/simulated_watches.h"
#include "device/sim/watch_scenario.h"
#include "ui/device_texts.h"

namespace dorvath {

void StderrMessageSink::showMessage(const std::string& id) {
    std::fprintf(stderr, "%s\n", DeviceMessageText(id).c_str());
}

void StderrMessageSink::watchNotOpened(const WatchNotOpened& why) {
    notOpened_ = true;
    std::fprintf(stderr, "%s\n", WatchNotOpenedText(why).c_str());
}

bool PrepareWatchSimulation(const GlobalOptions& options, SimulatedWatchFinder& watches) {
    if (!options.simulate) return true;
    try {
        EnableWatchSimulation(watches, *options.simulate);
        return true;
    } catch (const ScenarioError& e) {
        std::fprintf(stderr, "dorvath: simulated watch: %s\n", e.what());
        return false;
    }
}

}  // namespace dorvath
