#pragma once

#include "passwords/database/database_file.h"
#include "passwords/database/editing.h"

namespace test {

using velkarn::passwords::ItemFlags;
using velkarn::passwords::KEY_ELEMENT;
using velkarn::passwords::KeyDatabase;

/// Registers the engines, and has new files made without the slow stretching of passwords.
void UseQuickKeys();

/// Its password is its name followed by " secret".
KEY_ELEMENT AddPassword(KeyDatabase& database, const dori::xstring& name,
                        ItemFlags flags = velkarn::passwords::kAllRights);
KEY_ELEMENT AddBinaryKey(KeyDatabase& database, const dori::xstring& name);
KEY_ELEMENT AddYubikey(KeyDatabase& database, const dori::xstring& name);
KEY_ELEMENT AddComplexKey(KeyDatabase& database, velkarn::passwords::FolderType folder,
                          velkarn::passwords::ItemProperties properties);

/// One line for each live item, with its flags, its secret's checksum or its elements' names.
std::vector<std::string> Describe(const KeyDatabase& database);

} // namespace test
