// The pages on which each row is one option.

#include "companions/tessaly/page.h"
#include "companions/tessaly/pages.h"
#include "shred/shred_options.h"
#include "ui/text.h"

#include <QSpinBox>

namespace velkarn::tessaly {
namespace {

using enum BooleanOption;

constexpr int kMostFilesToExamine = 100'000;
/// The Browser holds the whole picture in memory while it makes the thumbnail.
constexpr int kLargestThumbnailSource = 1024 * 1024;
constexpr int kBestJpegQuality = 100;

struct DriveRows {
    const char* box;
    const char* key;
    BooleanOption on;
    const char* number;
    IntegerOption count;
};

constexpr DriveRows kDrives[] = {
    {"examineFixed", "TESSALY.ON_FIXED", ByContentsOnHdd, "fixedLimit", IntegerOption::MaxFilesToScanOnHdd},
    {"examineRemovable", "TESSALY.ON_REMOVABLE", ByContentsOnRemovableDrive, "removableLimit",
     IntegerOption::MaxFilesToScanOnRemovableDrive},
    {"examineOptical", "TESSALY.ON_OPTICAL", ByContentsOnDvd, "opticalLimit",
     IntegerOption::MaxFilesToScanOnDvd},
    {"examineNetwork", "TESSALY.ON_NETWORK", ByContentsOnNetworkDrive, "networkLimit",
     IntegerOption::MaxFilesToScanOnNetworkDrive},
};

} // namespace

void AddFileOptions(Page& page)
{
    page.AddHeading("TESSALY.GROUP_ENCRYPTING");
    page.AddCheck("verify", "TESSALY.VERIFY", VerifyAfterEncryption);
    page.AddCheck("keepSources", "TESSALY.KEEP_SOURCES", KeepSourceFiles);
    page.AddNote("TESSALY.NOTE_SOURCES");
    page.AddCheck("combine", "TESSALY.COMBINE", CombineFiles);
    page.AddCheck("doubleExtensions", "TESSALY.DOUBLE_EXTENSIONS", DoubleExtensions);

    page.AddHeading("TESSALY.GROUP_DECRYPTING");
    page.AddCheck("keepContainer", "TESSALY.KEEP_CONTAINER", KeepContainer);

    page.AddHeading("TESSALY.GROUP_BACKING_UP");
    page.AddCheck("updateBackup", "TESSALY.UPDATE_BACKUP", UpdateBackup);

    page.AddHeading("TESSALY.GROUP_SIDE_FILES");
    page.AddCheck("descriptions", "TESSALY.DESCRIPTIONS", ProcessDescriptionFiles);
    page.AddCheck("keywords", "TESSALY.KEYWORDS", ProcessKeywordFiles);
}

void AddFolderOptions(Page& page)
{
    page.AddHeading("TESSALY.GROUP_FOLDERS");
    page.AddFolder("backupFolder", "TESSALY.BACKUP_FOLDER", StringOption::TargetBackupDirectory,
                   "TESSALY.BACKUP_FOLDER_DEFAULT");
    page.AddFolder("scriptFolder", "TESSALY.SCRIPT_FOLDER", StringOption::BackupScriptDirectory,
                   "TESSALY.SCRIPT_FOLDER_DEFAULT");
    page.AddFolder("filesetFolder", "TESSALY.FILESET_FOLDER", StringOption::FilesetDirectory,
                   "TESSALY.FILESET_FOLDER_DEFAULT");
    page.AddNote("TESSALY.NOTE_FOLDERS");
}

void AddShreddingOptions(Page& page)
{
    page.AddHeading("TESSALY.PAGE_SHREDDING");
    page.AddNumber("shredPasses", "TESSALY.SHRED_PASSES", IntegerOption::ShreddingPasses, 1, kMaxPasses);
    page.AddCheck("obfuscate", "TESSALY.OBFUSCATE", FullNameObfuscation);
    page.AddCheck("reportErrors", "TESSALY.REPORT_ERRORS", ReportAsyncErrors);
    page.AddNote("TESSALY.NOTE_SHREDDING");
}

void AddProgramOptions(Page& page)
{
    page.AddHeading("TESSALY.GROUP_STARTING");
    page.AddCheck("tips", "TESSALY.TIPS", TipOfTheDay);
    page.AddCheck("singleBrowser", "TESSALY.SINGLE_BROWSER", SingleBrowserInstance);
    std::vector<Choice> actions = {{0, Text("TESSALY.TRAY_NOTHING")}};
    for (const char* key : {"TESSALY.TRAY_BROWSER", "TESSALY.TRAY_DASTREL", "TESSALY.TRAY_SETTINGS",
                            "TESSALY.TRAY_HELP", "TESSALY.TRAY_WIZARD"})
        actions.push_back({static_cast<int>(actions.size()), Text(key)});
    page.AddList("trayAction", "TESSALY.TRAY_ACTION", IntegerOption::TrayIconDoubleClickAction, actions,
                 actions.front().text);

    page.AddHeading("TESSALY.GROUP_RECOGNITION");
    page.AddNote("TESSALY.NOTE_RECOGNITION");
    for (const DriveRows& drive : kDrives) {
        QCheckBox* on = page.AddCheck(drive.box, drive.key, drive.on);
        page.JoinRows(
            on, page.AddNumber(drive.number, "TESSALY.FILE_LIMIT", drive.count, 0, kMostFilesToExamine));
    }

    page.AddHeading("TESSALY.GROUP_THUMBNAILS");
    QSpinBox* largest = page.AddNumber("thumbnailLimit", "TESSALY.THUMBNAIL_LIMIT",
                                       IntegerOption::MaxSizeToCreateThumbnails, 0, kLargestThumbnailSource);
    largest->setSuffix(u' ' + Text("TESSALY.KIB"));
    largest->setSpecialValueText(Text("TESSALY.THUMBNAIL_NONE"));
    page.AddNumber("thumbnailQuality", "TESSALY.THUMBNAIL_QUALITY", IntegerOption::ThumbnailJpegQuality, 1,
                   kBestJpegQuality);
}

} // namespace velkarn::tessaly
