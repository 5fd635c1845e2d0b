#pragma once

#include "components/key_request.h"

#include <atomic>
#include <thread>

/// How an engine obtains its key. An empty callback asks through the key manager. Every failure is thrown,
/// a cancelled prompt as user_abort. `prompt_text` says what the key is for: usually the file's name.
namespace velkarn {

struct CipherSettings;
struct HashSettings;

KeyParameters MakeKeyParameters(const HashSettings& hash, const CipherSettings& cipher);

/// The answer holds the key, its kind and rights, and the stored block for the file to keep.
KeyBlockRecord CreateStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                                const xstring& prompt_text);

/// A new key that is made on a thread of its own once the material is known, so that the engine can do the
/// work that needs no key meanwhile. The material is asked for at once, on the calling thread.
class PendingStorageKey {
public:
    PendingStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                      const xstring& prompt_text);
    /// Waits for the key, and forgets it.
    ~PendingStorageKey();
    PendingStorageKey(const PendingStorageKey&) = delete;
    PendingStorageKey& operator=(const PendingStorageKey&) = delete;

    /// Whether Take would not wait.
    bool ready() const { return made_.load(std::memory_order_acquire); }
    /// Once, on the thread that asked: the answer of CreateStorageKey, or its failure.
    KeyBlockRecord Take();

private:
    void Make() noexcept;

    KeyRequest request_;
    std::uint8_t answer_ = 0;
    std::exception_ptr failure_;
    std::atomic<bool> made_{false};
    std::thread maker_;
};

/// The answer holds the key, its kind and its rights. Without a callback, a key from the key server that
/// lacks any of `required_rights` (key_rights bits) lets the search go on with the user's own material.
KeyBlockRecord MatchStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                               ByteView stored_block, const xstring& prompt_text,
                               std::uint8_t required_rights = 0);

} // namespace velkarn
