#include "browser/operations/operation_steps.h"

#include "browser/core/messages.h"
#include "keys/key_callback.h"
#include "suite/callbacks.h"
#include "suite/velkarn_error.h"
#include "suite/verification.h"

namespace velkarn::browser {

void OperationResult::Warn(const char* heading_key, const std::vector<xstring>& paths)
{
    if (!paths.empty())
        warnings.push_back(ListPaths(GetMessageText(heading_key), paths));
}

OperationKeys::OperationKeys(const OperationContext& context, std::uint8_t required_rights)
    : callback_(MakeKeyCallback({.required_rights = required_rights,
                                 .caches = {context.key_cache ? context.key_cache : &cache_},
                                 .one_new_key = true,
                                 .raw_binary_keys = true}))
{}

void RequireNotOpen(const xstring& path, const OperationContext& context)
{
    if (context.is_open && context.is_open(path))
        throw velkarn_error("BROWSER.ERR_ALREADY_OPEN", path);
}

void VerifyWithProgress(const xstring& path)
{
    ProgressReporter progress(GetMessageText("COMMON.VERIFICATION_PROGRESS"));
    VerifyStorageFile(path, std::ref(progress));
}

} // namespace velkarn::browser
