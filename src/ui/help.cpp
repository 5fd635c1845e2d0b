#include "ui/help.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "base/xtextfile.h"
#include "suite/catalogue.h"
#include "suite/folders.h"
#include "suite/velkarn_error.h"
#include "ui/about_box.h"
#include "ui/actions.h"
#include "ui/text.h"

#include <QMenu>
#include <QUrl>

namespace velkarn {
namespace {

void OpenPage(const xstring& path)
{
    if (!FileExists(path))
        throw velkarn_error("UI.ERR_NO_HELP_PAGE", path);
    if (!OpenDocument(path))
        throw velkarn_error("UI.ERR_NO_WEB_BROWSER", path);
}

xstring ReadLinkAddress(const xstring& path)
{
    const xstring prefix = u"URL=";
    for (const xstring_nocase line : LoadTextLines(path))
        if (line.starts_with(prefix))
            return line.substring(prefix.length()).trim();
    throw velkarn_error("UI.ERR_BAD_LINK", path);
}

} // namespace

void ShowHelp(const xstring& page)
{
    const xstring contents = GetLocalizationDir() + GetMessageText("VR.HELP_FILE");
    OpenPage(page.empty() ? contents : JoinPath(GetFileDir(contents), page));
}

void OpenWebLink(const xstring& link_file)
{
    const xstring address = ReadLinkAddress(GetLocalizationDir() + link_file);
    if (!address.contains(u':'))
        return OpenPage(GetLocalizationDir() + address);
    // The address is escaped already, and OpenUrl escapes.
    if (!OpenUrl(FromQt(QUrl::fromPercentEncoding(ToQt(address).toUtf8()))))
        throw velkarn_error("UI.ERR_NO_WEB_BROWSER", address);
}

void AddHelpLinks(QMenu* menu)
{
    const auto link = [menu](const ActionSpec& spec, const char* file) {
        AddAction(menu, spec, [file] { OpenWebLink(file); });
    };
    link({"helpHome", "MENU.HELP_HOME", "internet-web-browser", {}, "MENU.TIP_HELP_HOME"}, "home.url");
    link({"helpSupport", "MENU.HELP_SUPPORT", nullptr, {}, "MENU.TIP_HELP_SUPPORT"}, "support.url");
    link({"helpCustomer", "MENU.HELP_CUSTOMER", nullptr, {}, "MENU.TIP_HELP_CUSTOMER"}, "customer.url");
}

void AddAboutItem(QMenu* menu, const char* product)
{
    AddAction(menu, {"about", "MENU.HELP_ABOUT", "help-about", {}, "MENU.TIP_HELP_ABOUT"},
              [product] { ShowAboutBox(product); });
}

void AddHelpLinksAndAbout(QMenu* menu, const char* product)
{
    AddHelpLinks(menu);
    menu->addSeparator();
    AddAboutItem(menu, product);
}

} // namespace velkarn
