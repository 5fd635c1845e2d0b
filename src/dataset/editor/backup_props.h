#pragma once

#include "dataset/editor/documents.h"
#include "ui/property_grid.h"

namespace velkarn::dastrel {

/// The options of a backup job. Every change goes straight into the document.
class CBackupProps final : public PropertyGrid {
public:
    explicit CBackupProps(CBackupDoc& document);

    /// Throws when the chosen key material lacks a value.
    void CheckKeyMaterial() const;
    /// For a target that saving has rewritten.
    void ShowTarget();

private:
    template <class Value>
    void AddChoice(const char* name, const char* label_key, Value& field,
                   std::initializer_list<std::pair<Value, const char*>> options);
    void AddKeyRows();
    void AddTargetRows();
    void ShowKeyMaterial();
    void EnableKeyRows();
    void OnKeyMaterialChanged();
    void OnKeyFileChanged(Property& row);
    void OnTargetChanged();
    void OnTargetFolderChanged();

    CBackupDoc& document_;
    dslib::backup_job& job_;
    std::vector<xstring> uploaders_; ///< File names, in the order of the Target row.
    Property* key_material_ = nullptr;
    Property* password_ = nullptr;
    Property* handle_ = nullptr;
    Property* key_file_ = nullptr;
    Property* yubikey_list_ = nullptr;
    Property* target_ = nullptr;
    Property* target_folder_ = nullptr;
};

} // namespace velkarn::dastrel
