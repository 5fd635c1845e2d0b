#pragma once

#include "components/algorithms.h"
#include "components/key_request.h"
#include "fuzz/targets/target.h"

/// What the holder of a key can write: a file whose tags are right, whatever its directory says.
namespace fuzz {

/// A key callback that always answers with one key, so that a data area stays readable in another file.
void FixedKey(KeyRequest& request);

/// Only the data area is encrypted.
struct OpenedAreas {
    Bytes data;
    SecretBytes agent_data;
    Bytes directory;
};

/// Writes the scratch file, and returns its path.
xstring Seal(const Guid& agent_class, const Algorithms& algorithms, const OpenedAreas& areas);
/// Of a file of one segment.
OpenedAreas Unseal(const xstring& path);

} // namespace fuzz
