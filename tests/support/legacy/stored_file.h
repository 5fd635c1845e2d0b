#pragma once

#include "suite/format8.h"

#include <string>

namespace test {

/// One file as it lies in a data area of any format: compressed, encrypted, and followed by its header.
/// `header` gives the path and any runs; the rest of it is filled in.
std::string StoredFile(const velkarn::Algorithms& algorithms, dori::ByteView key, std::string_view contents,
                       velkarn::format8::FileHeader header);

/// The value by which a format 6 or 7 header proves a key.
dori::Bytes KeyCheckValue(const dori::Guid& handler, const dori::Guid& hash_class, dori::ByteView key,
                          std::uint32_t rounds);

/// Whole blocks, in CBC.
dori::Bytes EncryptBlocks(velkarn::CipherSettings cipher, dori::ByteView key, dori::ByteView blocks,
                          dori::ByteView iv = {});

} // namespace test
