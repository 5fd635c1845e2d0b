#include "browser/operations/pellam_request.h"

#include "base/system.h"
#include "base/xfile.h"
#include "shred/list_file.h"
#include "suite/folders.h"
#include "suite/velkarn_error.h"

namespace velkarn::browser {

void StartPellam(const PellamRequest& request)
{
    const xstring list = WriteListFile(request.verb == PellamVerb::Verify ? u"VrBrowserExView" : u"Shex",
                                       request.paths, request.folder);
    const xstring program = GetProgramDir() + u"Pellam";
    if (RunProgram(program, {xstring(1, static_cast<char16_t>(request.verb)), list}))
        return;
    xfile::delete_file(list);
    throw velkarn_error("PELLAM.ERR_CANT_START", program);
}

PellamRequest TakePellamRequest(const std::vector<xstring>& arguments)
{
    if (arguments.size() != 2 || arguments[0].length() != 1 || !xstring(u"vberd").contains(arguments[0]))
        throw velkarn_error("PELLAM.USAGE");
    const xstring& list = arguments[1];
    PellamRequest request{static_cast<PellamVerb>(arguments[0][0]), ReadListFile(list)};
    xfile::delete_file(list);

    if (request.verb != PellamVerb::Verify && !request.paths.empty()) {
        request.folder = request.paths.front();
        request.paths.erase(request.paths.begin());
    }
    if (request.paths.empty())
        throw velkarn_error("COMMON.LIST_DAMAGED", list);
    return request;
}

} // namespace velkarn::browser
