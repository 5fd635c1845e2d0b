#pragma once

#include "base/xstream.h"

#include <QIODevice>

namespace velkarn {

/// Lets Qt's decoders and encoders work on a memory stream, which must outlive the device. It is open, at the
/// start, and keeps no copy of the bytes. Only an xstream can be written.
class StreamDevice final : public QIODevice {
public:
    explicit StreamDevice(memory_stream& stream);

    qint64 size() const override;

private:
    qint64 readData(char* data, qint64 count) override;
    qint64 writeData(const char* data, qint64 count) override;

    memory_stream& stream_;
    xstream* writable_;
};

} // namespace velkarn
