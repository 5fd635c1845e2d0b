#pragma once

namespace velkarn {

/// A storage has one writer at a time; a second is refused with a sharing violation.
enum class OpenMode {
    Update, ///< Throws unless the file can be written and the key may modify.
    ReadOnly,
    ReadWrite, ///< Falls back to read-only where Update would throw for those reasons.
};

enum class IfExists {
    Fail,
    Replace, ///< The new file is written beside the old one, and takes its place at the commit.
};

} // namespace velkarn
