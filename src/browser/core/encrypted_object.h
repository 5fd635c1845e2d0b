#pragma once

#include "base/xstring.h"
#include "platform/file_types.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace velkarn {
class IEncryptedItem;
class IEncryptedFile;
} // namespace velkarn

// The Browser's picture of an open storage. Whatever a view shows is cached here, so painting never reaches
// the engine, which a long call may be using on another thread. Only the document changes these objects.
namespace velkarn::browser {

class CBrowserDoc;
class CEncryptedFile;
class CEncryptedFolder;

using KeywordSet = std::set<xstring_nocase>;

/// The pieces between commas, tidied; none is empty.
KeywordSet ParseKeywords(const xstring& text);
xstring JoinKeywords(const KeywordSet& keywords);

enum class ObjectKind { File, Directory, Target };

class CEncryptedObject {
public:
    CEncryptedObject(const CEncryptedObject&) = delete;
    CEncryptedObject& operator=(const CEncryptedObject&) = delete;
    virtual ~CEncryptedObject() = default;

    ObjectKind kind() const { return kind_; }
    bool IsFile() const { return kind_ == ObjectKind::File; }
    /// Null for the other kind.
    CEncryptedFile* AsFile();
    const CEncryptedFile* AsFile() const;
    CEncryptedFolder* AsFolder();
    const CEncryptedFolder* AsFolder() const;

    /// Null for a target and for a deleted file.
    CEncryptedFolder* parent() const { return parent_; }
    CBrowserDoc& document() const { return document_; }
    IEncryptedItem& engine_item() const { return *item_; }

    /// The text to show. A container's root has the name of the file, a backup's target its display name.
    const xstring& name() const { return name_; }
    const xstring& description() const { return description_; }
    /// The last modification, if the item has one.
    const std::optional<platform::Timestamp>& time() const { return time_; }
    bool IsLink() const;
    /// DESCRIPT.ION or KEYWORDS.#VR while the engine processes them; lists leave these out.
    bool IsMetadataFile() const;

    /// For a folder, the sum of all below it.
    virtual std::uint64_t GetSize() const = 0;
    /// Joined by ","; empty for a folder.
    virtual xstring GetKeywordsText() const { return {}; }
    /// The description, then the keywords in parentheses.
    xstring GetDescriptionText() const;
    /// The name, the description in quotes and the keywords in parentheses.
    xstring GetTipText(bool multiline) const;

    void Rename(const xstring& name);
    void SetDescription(const xstring& description);

protected:
    CEncryptedObject(ObjectKind kind, CEncryptedFolder* parent, CBrowserDoc& document, IEncryptedItem& item);
    void Load(IEncryptedItem& item);

    xstring name_;

private:
    friend class CEncryptedFolder;

    const ObjectKind kind_;
    CEncryptedFolder* parent_;
    CBrowserDoc& document_;
    IEncryptedItem* item_;
    xstring description_;
    std::optional<platform::Timestamp> time_;
    std::uint64_t attributes_ = 0;
};

/// A file or a symbolic link.
class CEncryptedFile final : public CEncryptedObject {
public:
    CEncryptedFile(CEncryptedFolder* parent, CBrowserDoc& document, IEncryptedFile& file);

    IEncryptedFile& engine_file() const;
    std::uint64_t GetSize() const override { return size_; }
    const KeywordSet& keywords() const { return keywords_; }
    xstring GetKeywordsText() const override { return JoinKeywords(keywords_); }

    void SetKeywords(const xstring& text);
    /// Takes over the engine's file that has replaced this one.
    void Reopen(IEncryptedFile& file);

    /// Of a deleted file: an update replaced it, and a later version stands in its folder under its name.
    bool IsReplacedVersion() const { return replaced_; }
    void MarkReplaced() { replaced_ = true; }

private:
    void LoadFileDetails();

    std::uint64_t size_ = 0;
    KeywordSet keywords_;
    bool replaced_ = false;
};

using Objects = std::vector<CEncryptedObject*>;
using Files = std::vector<CEncryptedFile*>;

} // namespace velkarn::browser
