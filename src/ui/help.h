#pragma once

#include "base/xstring.h"

class QMenu;

/// The help is a set of HTML pages in Localization/Help, shown in the user's web browser. These throw when a
/// file is missing or the desktop cannot open it.
namespace velkarn {

/// The contents, or another page of its folder: ShowHelp("Dastrel.htm").
void ShowHelp(const xstring& page = {});

/// Opens the address in a link file of the Localization folder: OpenWebLink("home.url"). An address without a
/// scheme is a page relative to that folder.
void OpenWebLink(const xstring& link_file);

/// Appends "helpHome", "helpSupport" and "helpCustomer".
void AddHelpLinks(QMenu* menu);
/// Appends "about", which shows the About box of the product.
void AddAboutItem(QMenu* menu, const char* product = "Velkarn");
/// The links, a separator and "about".
void AddHelpLinksAndAbout(QMenu* menu, const char* product = "Velkarn");

} // namespace velkarn
