#include "browser/core/source_shredding.h"

#include "browser/core/messages.h"
#include "shred/shredder.h"

namespace velkarn::browser {

void HandToShredder(const std::vector<xstring>& sources, ShredReport report)
{
    AsyncShredder shredder;
    for (const xstring& source : sources) {
        try {
            shredder.Enqueue(source, kDefaultPasses, report);
        } catch (const user_abort&) {
            break;
        } catch (const generic_error& error) {
            if (report != ShredReport::Silent)
                Tell(GetMessageText("BROWSER.WARN_CANT_SHRED") + u'\n' + error.message(), Severity::Error);
        }
    }
    shredder.Start();
}

} // namespace velkarn::browser
