#pragma once

#include "keys/key_manager_access.h"

#include <memory>
#include <mutex>
#include <set>

namespace velkarn {

/// What the user has given so far, to be tried before asking again. Any thread may use it.
class KeyCache {
public:
    void AddPassword(const xstring& password);
    std::vector<xstring> Passwords() const;
    /// A key manager that remembers the key files it has read.
    std::shared_ptr<KeyManager> Manager();
    /// Forgets the passwords and the key files.
    void Clear();

private:
    mutable std::mutex mutex_;
    std::set<xstring> passwords_;
    std::shared_ptr<KeyManager> manager_;
};

} // namespace velkarn
