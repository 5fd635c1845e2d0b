#include "cli/consolan/run_callbacks.h"

#include "cli/console.h"
#include "cli/stop_request.h"
#include "suite/catalogue.h"
#include "suite/error_reason.h"
#include "suite/velkarn_error.h"

#include <utility>

namespace velkarn::consolan {
namespace {

ReplaceAnswer RefuseToReplace(NameConflict& conflict)
{
    throw velkarn_error("CONSOLAN.ERR_FILE_EXISTS", conflict.existing.path);
}

} // namespace

KeyCallback MakeRunKeyCallback(const RunSettings& run, std::uint8_t required_rights)
{
    return MakeKeyCallback({.preset = run.key, .required_rights = required_rights, .strict_preset = true});
}

TransferCallbacks MakeTransferCallbacks(const RunSettings& run)
{
    ReplaceCallback replace =
        run.replace ? ReplaceCallback(zad::ReplaceCallbackClass(*run.replace)) : RefuseToReplace;
    return {
        .replace = run.switches.has("B") || run.switches.has("R") ? ByPathsOnDisk(std::move(replace))
                                                                  : std::move(replace),
        .error =
            [handler = ErrorHandler(run.errors)](const xstring& object, const generic_error& error) mutable {
                if (handler.policy() == ErrorPolicy::Ignore)
                    PrintLine(GetMessageText("CONSOLAN.IGNORED", object, ErrorReason(object, error)));
                // The reason follows as the run's error, which need not name the file.
                if (handler.policy() == ErrorPolicy::Abort)
                    PrintLine(GetMessageText("CONSOLAN.STOPPED", object));
                return handler(object, error);
            },
        .progress = GoOnUnlessStopped,
    };
}

bool GoOnUnlessStopped(const xstring&, int, int)
{
    return !StopRequested();
}

} // namespace velkarn::consolan
