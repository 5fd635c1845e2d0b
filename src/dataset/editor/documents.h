#pragma once

#include "dataset/editor/selection_rules.h"
#include "dataset/lib/locations.h"
#include "dataset/lib/runs.h"

#include <functional>
#include <memory>

/// The scripts that are being edited. They hold no widgets, and throw when something fails.
namespace velkarn::dastrel {

class CDastrelDoc {
public:
    virtual ~CDastrelDoc() = default;

    virtual dslib::DatasetFile kind() const = 0;
    /// Empty until the script has been saved.
    const xstring& path() const { return path_; }
    /// Without folder and extension.
    const xstring& name() const { return name_; }
    const dslib::Selection& selection() const { return selection_; }
    /// Whoever changes these sets the modified flag.
    dslib::MaskSet& include_masks() { return selection_.include_masks; }
    dslib::MaskSet& exclude_masks() { return selection_.exclude_masks; }

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true);
    /// The name, and " *" while there are unsaved changes.
    xstring Title() const;
    /// Called whenever the title may have changed.
    void OnTitleChanged(std::function<void()> handler) { on_title_changed_ = std::move(handler); }

    /// Drops the path's entry when that has become redundant.
    SelectionState GetSelectionState(const xstring& path, platform::FileKind kind);
    /// Gives the path its next mark. An entry that makes no sense for the path is just removed.
    void CycleSelection(const xstring& path, platform::FileKind kind);

    /// The document takes the path's name only once it is written.
    void Save(const xstring& path);
    /// Runs the job on what the selection was found to mean. Takes long.
    virtual void Encrypt(const dslib::FileList& files) const = 0;

protected:
    CDastrelDoc(xstring name, xstring path, dslib::Selection selection);
    virtual void Write(const xstring& path) = 0;

private:
    xstring name_;
    xstring path_;
    dslib::Selection selection_;
    bool modified_ = false;
    std::function<void()> on_title_changed_;
};

class CBackupDoc final : public CDastrelDoc {
public:
    CBackupDoc(xstring name, const dslib::backup_job& job, dslib::Selection selection = {});

    dslib::DatasetFile kind() const override { return dslib::DatasetFile::BackupScript; }
    /// Whoever changes it sets the modified flag.
    dslib::backup_job& job() { return job_; }
    void Encrypt(const dslib::FileList& files) const override;

private:
    void Write(const xstring& path) override;

    dslib::backup_job job_;
};

class CFilesetDoc final : public CDastrelDoc {
public:
    explicit CFilesetDoc(xstring name, xstring path = {}, dslib::Selection selection = {});

    dslib::DatasetFile kind() const override { return dslib::DatasetFile::FilesetScript; }
    void Encrypt(const dslib::FileList& files) const override;

private:
    void Write(const xstring& path) override;
};

/// A fileset script by its extension; any other file is read as a backup script.
std::unique_ptr<CDastrelDoc> LoadDocument(const xstring& path);

/// "?:/Backups" for a folder on the volume, so that the script works wherever that is mounted next.
xstring RelativeToVolume(const xstring& folder, const xstring& mount_point);

} // namespace velkarn::dastrel
