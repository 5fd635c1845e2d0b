#include "browser/core/encrypted_object.h"

#include "browser/core/browser_doc.h"

namespace velkarn::browser {

KeywordSet ParseKeywords(const xstring& text)
{
    KeywordSet keywords;
    for (xstring& piece : text.split(u",")) {
        if (!piece.trim_and_collapse().empty())
            keywords.insert(std::move(piece));
    }
    return keywords;
}

xstring JoinKeywords(const KeywordSet& keywords)
{
    return Join({keywords.begin(), keywords.end()}, u",");
}

CEncryptedObject::CEncryptedObject(ObjectKind kind, CEncryptedFolder* parent, CBrowserDoc& document,
                                   IEncryptedItem& item)
    : kind_(kind), parent_(parent), document_(document)
{
    Load(item);
}

void CEncryptedObject::Load(IEncryptedItem& item)
{
    item_ = &item;
    name_ = item.GetName();
    attributes_ = item.GetAttributes();
    if (document_.Supports(storage_attribute::kDescriptions))
        description_ = item.GetDescription();
    time_ = item.GetTime();
}

CEncryptedFile* CEncryptedObject::AsFile()
{
    return IsFile() ? static_cast<CEncryptedFile*>(this) : nullptr;
}

const CEncryptedFile* CEncryptedObject::AsFile() const
{
    return IsFile() ? static_cast<const CEncryptedFile*>(this) : nullptr;
}

CEncryptedFolder* CEncryptedObject::AsFolder()
{
    return IsFile() ? nullptr : static_cast<CEncryptedFolder*>(this);
}

const CEncryptedFolder* CEncryptedObject::AsFolder() const
{
    return IsFile() ? nullptr : static_cast<const CEncryptedFolder*>(this);
}

bool CEncryptedObject::IsLink() const
{
    return (attributes_ & item_attribute::kLink) != 0;
}

bool CEncryptedObject::IsMetadataFile() const
{
    static const xstring_nocase kDescriptionsFile = u"DESCRIPT.ION";
    static const xstring_nocase kKeywordsFile = u"KEYWORDS.#VR";
    return IsFile() && ((document_.hides_descriptions_file_ && kDescriptionsFile == name_.view()) ||
                        (document_.hides_keywords_file_ && kKeywordsFile == name_.view()));
}

xstring CEncryptedObject::GetDescriptionText() const
{
    const xstring keywords = GetKeywordsText();
    if (keywords.empty())
        return description_;
    return description_ + (description_.empty() ? u"(" : u" (") + keywords + u')';
}

xstring CEncryptedObject::GetTipText(bool multiline) const
{
    std::vector<xstring> notes;
    if (!description_.empty())
        notes.push_back(u"\"" + description_ + u'"');
    if (const xstring keywords = GetKeywordsText(); !keywords.empty())
        notes.push_back(u"(" + keywords + u')');
    return notes.empty() ? name_ : name_ + (multiline ? u'\n' : u' ') + Join(notes, u" ");
}

void CEncryptedObject::Rename(const xstring& name)
{
    item_->Rename(name);
    name_ = name;
}

void CEncryptedObject::SetDescription(const xstring& description)
{
    item_->SetDescription(description);
    description_ = description;
}

CEncryptedFile::CEncryptedFile(CEncryptedFolder* parent, CBrowserDoc& document, IEncryptedFile& file)
    : CEncryptedObject(ObjectKind::File, parent, document, file)
{
    LoadFileDetails();
}

IEncryptedFile& CEncryptedFile::engine_file() const
{
    return static_cast<IEncryptedFile&>(engine_item());
}

void CEncryptedFile::SetKeywords(const xstring& text)
{
    engine_file().SetKeywords(text);
    LoadFileDetails();
}

void CEncryptedFile::Reopen(IEncryptedFile& file)
{
    Load(file);
    LoadFileDetails();
}

void CEncryptedFile::LoadFileDetails()
{
    size_ = engine_file().GetSize();
    if (document().Supports(storage_attribute::kKeywords)) {
        keywords_ = ParseKeywords(engine_file().GetKeywords());
        document().keywords_.insert(keywords_.begin(), keywords_.end());
    }
}

} // namespace velkarn::browser
