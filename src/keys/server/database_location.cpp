#include "keys/server/database_location.h"

#include "base/file_system.h"
#include "base/path.h"
#include "platform/xdg.h"
#include "suite/folders.h"

namespace velkarn::passwords {

DatabaseLocation LocateKeyDatabase()
{
    if (IsPortableInstallation())
        return {GetProgramDir() + u"Password Data/Passwords.edb"};

    const xstring below_data_folder = u"Velkarn Data/Passwords.edb";
    for (const std::string& data : platform::DataDirs()) {
        const xstring shared = JoinPath(xstring::from_native(data), below_data_folder);
        if (FileExists(shared))
            return {shared, true};
    }
    return {GetMyDocuments() + below_data_folder};
}

} // namespace velkarn::passwords
