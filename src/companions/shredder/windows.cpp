#include "companions/shredder/windows.h"

#include "shred/engine.h"
#include "shred/list_file.h"
#include "shred/shredder.h"
#include "suite/catalogue.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <cstdlib>

namespace velkarn {
namespace {

bool Confirm(const std::vector<xstring>& paths)
{
    return AskYesNo(ToQt(GetMessageText("SHREDDER.CONFIRM", AbridgeLines(paths))),
                    {.severity = Severity::Warning, .default_no = true});
}

bool ShredWithProgress(const std::vector<xstring>& paths)
{
    const auto window = GetPrompts().OpenProgressWindow(LookupMessage("COMMON.SHRED_TITLE"), false);
    xstring shown;
    Shredder shredder([&](const xstring& name, double done) {
        if (window->cancelled())
            throw user_abort();
        if (name != shown)
            window->SetText(shown = name);
        window->SetProgress(static_cast<int>(done * zad::kProgressEnd), 0);
    });
    RunLong([&] { shredder.ShredEach(paths, kDefaultPasses, ShredReport::Ask); });
    return shredder.failures() == 0;
}

} // namespace

int RunWithWindows(const std::function<bool()>& job, int (*without_display)())
{
    // The same start as without windows, so that both find the same queues.
    return RunGuiProgram({.title = "Velkarn Shredder",
                          .icon = "velkarn-shredder",
                          .startup = {},
                          .without_display = without_display},
                         [&] { return job() ? EXIT_SUCCESS : EXIT_FAILURE; });
}

bool DrainQueuesInBackground()
{
    return RunLong(DrainShredderQueues);
}

bool ShredListedItems(const xstring& list_file)
{
    std::vector<xstring> paths = ReadListFile(list_file);
    std::erase_if(paths, [](const xstring& path) { return shredding_queue::IsGone(path); });
    const bool confirmed = !paths.empty() && Confirm(paths);
    // The list holds the very names that are to vanish.
    Shredder().ShredEach({list_file}, 1, ShredReport::Ask);
    return !confirmed || ShredWithProgress(paths);
}

} // namespace velkarn
