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

/// A backup keeps each file below a folder that names its target: /tmp/a is "File System/tmp/a". A file that
/// is added again finds the stored one where it would go itself, so the user knows that one by its own path.
ReplaceCallback ByTheUsersPaths(ReplaceCallback replace)
{
    return [replace = std::move(replace)](NameConflict& conflict) {
        if (conflict.existing.path.starts_with(u'/'))
            return replace(conflict);
        const xstring stored = std::exchange(conflict.existing.path, conflict.incoming.path);
        const ReplaceAnswer answer = replace(conflict);
        conflict.existing.path = stored;
        return answer;
    };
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
        .replace = run.switches.has("B") ? ByTheUsersPaths(std::move(replace)) : std::move(replace),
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
