#pragma once

#include "browser/operations/storage_operations.h"
#include "keys/key_cache.h"

/// What the storage operations have in common.
namespace velkarn::browser {

/// The keys of one operation, forgotten with this object.
class OperationKeys {
public:
    /// `required_rights` are those of an existing file that is opened (key_rights bits).
    explicit OperationKeys(const OperationContext& context,
                           std::uint8_t required_rights = key_rights::kDecrypt);

    const KeyCallback& callback() const { return callback_; }

private:
    KeyCache cache_;
    KeyCallback callback_;
};

/// Throws "BROWSER.ERR_ALREADY_OPEN".
void RequireNotOpen(const xstring& path, const OperationContext& context);
/// Under a progress window. Throws when the file is damaged.
void VerifyWithProgress(const xstring& path);

} // namespace velkarn::browser
