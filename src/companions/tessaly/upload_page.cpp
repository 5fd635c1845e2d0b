#include "companions/tessaly/forced.h"
#include "companions/tessaly/page.h"
#include "companions/tessaly/pages.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "uploaders/common/service_settings.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace velkarn::tessaly {
namespace {

using uploader::ServiceSetting;

/// The row bears the setting's own name, since that is what an uploader reports as missing.
void AddServiceSetting(Page& page, const ServiceSetting& setting)
{
    const QString name = ToQt(setting.name);
    QLineEdit* edit = page.AddText(name, name + ':', setting.value(), IsForced(setting.setting()));
    if (setting.secret)
        edit->setEchoMode(QLineEdit::Password);
    page.OnSave({edit},
                [edit, setting] { SetStringSetting(setting.setting(), FromQt(edit->text().trimmed())); });
}

} // namespace

void AddUploadOptions(Page& page)
{
    using uploader::kExtraCaFile;
    page.AddHeading("TESSALY.GROUP_ALL_SERVICES");
    page.AddCheck("keepSignedIn", "TESSALY.KEEP_SIGNED_IN", BooleanOption::KeepSignedIn);
    QLineEdit* authorities = page.AddFile("extraCaFile", Text("TESSALY.EXTRA_CA_FILE"), kExtraCaFile.value(),
                                          IsForced(kExtraCaFile.setting()),
                                          {.title = Text("TESSALY.CHOOSE_CA_FILE"),
                                           .filters = {{Text("TESSALY.CERTIFICATES"), "*.pem *.crt"}}});
    authorities->setPlaceholderText(Text("TESSALY.EXTRA_CA_FILE_DEFAULT"));
    page.OnSave({authorities},
                [authorities] { SetStringSetting(kExtraCaFile.setting(), FromQt(authorities->text())); });

    page.AddHeading("TESSALY.GROUP_SERVICES");
    page.AddNote("TESSALY.NOTE_SERVICES");
    auto* tabs = new QTabWidget;
    page.AddWidget(tabs);
    for (const QString service : {"Nimbrel", "Cirrant", "Stratel"}) {
        auto* tab = new QWidget;
        tabs->addTab(tab, Icon("velkarn-" + service.toLower()), service);
        page.UseForm(new QFormLayout(tab));
        for (const ServiceSetting& setting : uploader::AllServiceSettings())
            if (ToQt(setting.name).startsWith(service))
                AddServiceSetting(page, setting);
    }
}

} // namespace velkarn::tessaly
