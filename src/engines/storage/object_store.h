#pragma once

#include "components/component.h"

namespace velkarn::storage {

/// The handler component, which offers IEncryptedStorage.
ComponentPtr CreateObjectStore(const Guid& class_id, const xstring& name);

} // namespace velkarn::storage
