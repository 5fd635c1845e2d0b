#include "platform/descriptor.h"

#include "platform/system_call.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace platform {

using namespace detail;

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    const Descriptor previous(std::exchange(number_, other.release()));
    return *this;
}

Descriptor::~Descriptor()
{
    (void)close();
}

Result<> Descriptor::close()
{
    // An interrupted close has still freed the number, so it must not be repeated.
    if (number_ >= 0 && ::close(release()) != 0 && errno != EINTR)
        return LastFailure();
    return {};
}

Result<Descriptor> Descriptor::duplicate() const
{
    return Own(Retry([&] { return fcntl(number_, F_DUPFD_CLOEXEC, 0); }));
}

Result<std::size_t> WaitReadable(std::initializer_list<int> descriptors, int timeout_ms)
{
    std::vector<pollfd> watched;
    for (const int descriptor : descriptors)
        watched.push_back({descriptor, POLLIN, 0});

    const Deadline deadline(timeout_ms);
    const auto ready = Retry([&] { return poll(watched.data(), watched.size(), deadline.remaining_ms()); });
    if (!ready)
        return ready.failure();
    for (std::size_t index = 0; index < watched.size(); ++index)
        if (watched[index].revents)
            return index;
    return Failure{ETIMEDOUT};
}

Result<Wakeup> Wakeup::create()
{
    Descriptor event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!event)
        return LastFailure();
    return Wakeup(std::move(event));
}

void Wakeup::set() const
{
    eventfd_write(descriptor(), 1);
}

void Wakeup::reset() const
{
    eventfd_t count = 0;
    eventfd_read(descriptor(), &count);
}

} // namespace platform
