#include "base/mutex.h"

#include "base/check.h"

namespace dori {
namespace {

constexpr std::u16string_view kPrefix = u"mutex : ";

} // namespace

mutex::mutex(const xstring& name)
    : name_(name), lock_(Check(platform::NamedLock::open(name.native()), kPrefix, name))
{}

void mutex::lock()
{
    Check(lock_.lock(), kPrefix, name_);
}

bool mutex::wait(int milliseconds)
{
    const auto taken = lock_.lock(milliseconds);
    if (taken.error() == ETIMEDOUT)
        return false;
    Check(taken, kPrefix, name_);
    return true;
}

} // namespace dori
