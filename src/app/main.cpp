// The shipped program: the pages of the application, in its desktop window when that part
// is built. The commands and the order of start-up are in program.cpp.
#include "app/commands.h"
#include "app/ui/app_frame_host.h"

int main(int argc, char** argv) {
    dorvath::AppParts parts;
    auto desktop = std::make_shared<dorvath::DesktopLink>();
    parts.frame = dorvath::UiFrames(desktop);
#ifdef DORVATH_HAVE_DESKTOP
    parts.window = dorvath::DesktopWindowParts(desktop);
#endif
    return dorvath::RunProgram(argc, argv, parts);
}
