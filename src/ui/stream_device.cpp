#include "ui/stream_device.h"

namespace velkarn {

StreamDevice::StreamDevice(memory_stream& stream)
    : stream_(stream), writable_(dynamic_cast<xstream*>(&stream))
{
    open((writable_ ? ReadWrite : ReadOnly) | Unbuffered);
}

qint64 StreamDevice::size() const
{
    return static_cast<qint64>(stream_.size());
}

qint64 StreamDevice::readData(char* data, qint64 count)
{
    // A seek past the end would extend an xstream, as far as a damaged picture cares to say.
    if (pos() >= size())
        return 0;
    stream_.seek(pos());
    return static_cast<qint64>(
        stream_.read({reinterpret_cast<std::uint8_t*>(data), static_cast<size_t>(count)}));
}

qint64 StreamDevice::writeData(const char* data, qint64 count)
{
    stream_.seek(pos());
    writable_->write({reinterpret_cast<const std::uint8_t*>(data), static_cast<size_t>(count)});
    return count;
}

} // namespace velkarn
