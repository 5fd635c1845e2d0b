#pragma once

#include "components/component.h"

/// The components that new containers and backups are made with, as the settings choose and tune them.
namespace velkarn {

ComponentPtr CreateDefaultCipher();
ComponentPtr CreateDefaultCompressor();
ComponentPtr CreateDefaultHashFunction();

struct DefaultComponents {
    ComponentPtr cipher;
    ComponentPtr compressor;
    ComponentPtr hash_function;
};

DefaultComponents CreateDefaultComponents();

} // namespace velkarn
