#include "keys/key_cache.h"

namespace velkarn {

void KeyCache::AddPassword(const xstring& password)
{
    const std::scoped_lock lock(mutex_);
    if (!password.empty())
        passwords_.insert(password);
}

std::vector<xstring> KeyCache::Passwords() const
{
    const std::scoped_lock lock(mutex_);
    return {passwords_.begin(), passwords_.end()};
}

std::shared_ptr<KeyManager> KeyCache::Manager()
{
    const std::scoped_lock lock(mutex_);
    if (!manager_)
        manager_ = std::make_shared<KeyManager>(CreateKeyManager());
    return manager_;
}

void KeyCache::Clear()
{
    const std::scoped_lock lock(mutex_);
    passwords_.clear();
    manager_.reset();
}

} // namespace velkarn
