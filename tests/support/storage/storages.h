#pragma once

#include "suite/storage_access.h"
#include "support/core/files.h"

/// Containers and backups under a password. Each function registers the engines first.
namespace test {

inline constexpr char kPassword[] = "correct horse";

/// Never asks anybody: a wrong password throws.
velkarn::KeyCallback PasswordKey(const dori::xstring& password = kPassword);
/// The default algorithms, but without the deliberately slow stretching of the password.
velkarn::Algorithms QuickAlgorithms();

velkarn::StorageAgentPtr NewStorage(const std::string& path,
                                    velkarn::StorageKind kind = velkarn::StorageKind::Container,
                                    const velkarn::Algorithms& algorithms = QuickAlgorithms());
velkarn::StorageAgentPtr Reopen(const std::string& path,
                                velkarn::OpenMode mode = velkarn::OpenMode::ReadOnly);

/// Adds the sources as one more segment, replacing what has their names; creates the file if need be.
velkarn::AddReport Store(const std::string& path, const std::vector<std::string>& sources,
                         velkarn::StorageKind kind = velkarn::StorageKind::Container);
/// The Snapshot of everything in the storage, once extracted.
std::map<std::string, std::string> StoredTree(const std::string& path, Compare compare = Compare::Contents);

/// Creates `root` with what a round trip is likely to lose: empty, large and sparse files, empty and
/// read-only folders, links, odd modes and times, and names that other systems forbid.
void MakeAwkwardTree(const std::string& root);

inline dori::xstring Path(std::string_view native)
{
    return dori::xstring::from_native(native);
}

} // namespace test
