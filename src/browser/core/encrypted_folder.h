#pragma once

#include "base/targets.h"
#include "browser/core/encrypted_object.h"

#include <functional>
#include <memory>

namespace velkarn {
class IEncryptedDirectory;
}

namespace velkarn::browser {

class CEncryptedDirectory;
class CEncryptedTarget;

struct ItemCounts {
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    std::uint64_t size = 0;
};

/// Of the objects themselves and all below them; a target does not count as a folder.
ItemCounts CountItems(const Objects& objects);

/// Objects that have left the tree and that a view may still point at.
using RetiredObjects = std::vector<std::unique_ptr<CEncryptedObject>>;

class CEncryptedFolder : public CEncryptedObject {
public:
    ~CEncryptedFolder() override;

    IEncryptedDirectory& engine_directory() const;
    const std::vector<std::unique_ptr<CEncryptedDirectory>>& subfolders() const { return subfolders_; }
    const std::vector<std::unique_ptr<CEncryptedFile>>& files() const { return files_; }
    /// The subfolders, then the files.
    Objects Children() const;
    /// What a list shows: the same without the metadata files.
    Objects VisibleChildren() const;
    /// Null when the name is free. Names compare exactly.
    CEncryptedObject* FindName(const xstring& name) const;
    /// Subfolders first, at every depth.
    void ForEachFileBelow(const std::function<void(CEncryptedFile&)>& visit) const;

    const CEncryptedTarget& target() const;
    /// Whether this is `folder` or lies below it.
    bool IsNetworkRoot() const;
    bool IsNetworkServer() const;

    std::uint64_t GetSize() const override { return CountItems().size; }
    /// Of this folder and all below it.
    ItemCounts CountItems() const;

    /// Brings this folder and all below it in line with the engine. Objects that the engine still has stay
    /// the same objects, and so does a file that was replaced. `retired` receives those that have gone.
    void Refresh(RetiredObjects& retired);

protected:
    CEncryptedFolder(ObjectKind kind, CEncryptedFolder* parent, CBrowserDoc& document,
                     IEncryptedDirectory& directory);

private:
    void RefreshSubfolders(RetiredObjects& retired);
    void RefreshFiles(RetiredObjects& retired);

    std::vector<std::unique_ptr<CEncryptedDirectory>> subfolders_;
    std::vector<std::unique_ptr<CEncryptedFile>> files_;
};

class CEncryptedDirectory final : public CEncryptedFolder {
public:
    CEncryptedDirectory(CEncryptedFolder& parent, CBrowserDoc& document, IEncryptedDirectory& directory);
};

/// A container's root (TARGETS::Default), or one of a backup's special folders.
class CEncryptedTarget final : public CEncryptedFolder {
public:
    CEncryptedTarget(CBrowserDoc& document, TARGETS number, IEncryptedDirectory& directory);

    TARGETS number() const { return number_; }

private:
    const TARGETS number_;
};

} // namespace velkarn::browser
