#include "browser/ui/app/recent_containers.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/settings.h"
#include "platform/xdg.h"
#include "suite/folders.h"
#include "ui/file_types.h"
#include "ui/text.h"

#include <QDateTime>

namespace velkarn::browser {
namespace {

constexpr char kEmptyBookmarks[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
</xbel>
)";

constexpr char kBookmark[] = R"(  <bookmark %1 added="%2" modified="%2" visited="%2">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="%3"/>
        <bookmark:applications>
          <bookmark:application name="Velkarn Browser" exec="&apos;VelkarnBrowser %f&apos;" modified="%2" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
)";

void AddBookmark(const xstring& list_file, const xstring& path)
{
    QByteArray list = kEmptyBookmarks;
    if (FileExists(list_file))
        list = QByteArray::fromStdString(std::string(AsChars(FileLoad(list_file))));
    const QByteArray href =
        "href=\"file://" + QByteArray::fromStdString(path.native()).toPercentEncoding("/") + '"';
    // A list that we did not read to its end is left as it is.
    const qsizetype end = list.lastIndexOf("</xbel>");
    if (end < 0 || list.contains(href))
        return;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    list.insert(end, QString(kBookmark).arg(href, now, FileTypeOf(ToQt(path)).mime).toUtf8());
    DirCreate(ParentDir(list_file));
    FileSave(list_file, AsBytes(list.toStdString()), platform::kPrivateFileMode);
}

} // namespace

RecentContainers::RecentContainers()
{
    // A list left behind by a run that did not end, after the user stopped it being remembered.
    if (!setting::kRememberRecent.Get())
        return;
    paths_ = setting::kRecentContainers.Get();
    std::erase_if(paths_, [](const xstring& path) { return !FileExists(path); });
}

void RecentContainers::Add(const xstring& path)
{
    if (setting::kRememberRecent.Get())
        paths_.insert(path);
}

void RecentContainers::Save() const
{
    setting::kRecentContainers.Set(setting::kRememberRecent.Get() ? paths_ : std::set<xstring>());
}

void AddToDesktopRecentList(const xstring& path)
{
    if (IsPortableInstallation() || !setting::kRememberRecent.Get() || !setting::kAddToSystemRecentList.Get())
        return;
    try {
        AddBookmark(xstring::from_native(platform::DataHome() + "/recently-used.xbel"), path);
    } catch (const generic_error&) {
        // The list is a convenience; the container has opened all the same.
    }
}

} // namespace velkarn::browser
