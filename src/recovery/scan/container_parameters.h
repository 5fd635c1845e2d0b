#pragma once

#include "components/algorithms.h"

namespace velkarn::recovery {

/// How a file was encrypted, as far as that is known. All zero means that nothing is.
struct ContainerParameters {
    Guid storage_class;
    Algorithms algorithms;

    // Formats 6 and 7.
    Guid key_kind; ///< One of the IDENT_ values or a key file's identifier; null when it is not known.
    Bytes key_block;
    std::uint32_t key_check_rounds = 0; ///< 0 accepts any key.
    Bytes key_check;

    // Format 8.
    Bytes storage_key_block;
    Bytes storage_key_block_tag;

    /// The file that the key data above came from; empty when none did. It differs from the file being read
    /// when that one had none left and an earlier one lends its own.
    xstring key_source;

    bool is_format8() const { return storage_class == class_id::kFormat8Handler; }
};

/// Takes the parameters from whatever survives in the file; false when the user has to check them. What the
/// file does not supply stays as it was, so a healthy copy that was read first can lend it.
/// Throws for a file that cannot be opened, a FIPS file, and a format 8 file with no parameters left.
bool ReadContainerParameters(const xstring& path, ContainerParameters& parameters);

/// Gives each algorithm that names no installed component the one that new files get.
void FillInDefaultAlgorithms(Algorithms& algorithms);

} // namespace velkarn::recovery
