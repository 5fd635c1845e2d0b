#include "dataset/lib/dataset_names.h"

#include "suite/prompts.h"

namespace velkarn::dslib {

bool IsBareName(const xstring& name)
{
    return !name.contains(u'/') && !name.contains(u'\0');
}

xstring ScriptNameProblem(DatasetFile kind, const xstring& typed)
{
    const DatasetFile longest = kind == DatasetFile::FilesetScript ? DatasetFile::EncryptedFileset : kind;
    return CheckNewName(xstring(typed).trim_and_collapse(), ExtensionOf(longest)).problem;
}

xstring MaskProblem(const xstring& typed)
{
    return CheckNewName(xstring(typed).trim_and_collapse()).problem;
}

} // namespace velkarn::dslib
