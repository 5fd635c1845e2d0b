#include "ui/file_chooser.h"

#include "platform/file_io.h"
#include "platform/xdg.h"
#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

namespace velkarn {
namespace {

bool Exists(const QString& path)
{
    return static_cast<bool>(platform::Stat(FromQt(path).native()));
}

QString& LastFolder()
{
    static QString folder = ToQt(xstring::from_native(platform::HomeFolder()));
    return folder;
}

class Chooser final : public QFileDialog {
public:
    Chooser(const FileChoice& choice, FileMode mode, bool native = true)
        : QFileDialog(OwnerWindow(), choice.title), extension_(choice.default_extension),
          extension_from_filter_(choice.extension_from_filter)
    {
        setObjectName("fileChooser");
        setAttribute(Qt::WA_QuitOnClose, false);
        setOption(DontUseNativeDialog, !native);
        setOption(DontResolveSymlinks);
        setFileMode(mode);
        if (mode == Directory) {
            setOption(ShowDirsOnly);
        } else {
            QStringList filters;
            for (const FileFilter& filter : choice.filters)
                filters << filter.name + " (" + filter.patterns + ')';
            setNameFilters(filters << Text("COMMON.ALL_FILES") + " (*)");
        }
        StartAt(choice.start.empty() ? LastFolder() : ToQt(choice.start));
    }

    std::optional<xstring> Run(int* filter = nullptr)
    {
        if (exec() != Accepted || selectedFiles().isEmpty())
            return std::nullopt;
        LastFolder() = directory().path();
        if (filter)
            *filter = static_cast<int>(nameFilters().indexOf(selectedNameFilter()));
        // Not QFileDialog's default suffix, which would also change the name of a file that exists.
        QString path = selectedFiles().front();
        const bool bare = path.section('/', -1).lastIndexOf('.') <= 0;
        const QString extension = extension_from_filter_ ? FilterExtension() : extension_;
        if (bare && !extension.isEmpty() && !Exists(path))
            path += '.' + extension;
        return FromQt(path);
    }

private:
    /// "edc" of "Containers (*.edc *.ebk)"; empty for "All files (*)".
    QString FilterExtension() const
    {
        return selectedNameFilter().section('(', -1).chopped(1).section(' ', 0, 0).section('.', 1);
    }

    void StartAt(const QString& start)
    {
        const QFileInfo place(start);
        if (place.isDir())
            return setDirectory(start);
        setDirectory(place.absolutePath());
        selectFile(place.fileName());
    }

    QString extension_;
    bool extension_from_filter_;
};

} // namespace

std::optional<xstring> ChooseFileToOpen(const FileChoice& choice)
{
    return OnGuiThread([&] {
        if (!choice.extension_from_filter)
            return Chooser(choice, QFileDialog::ExistingFile).Run();
        // The dialog must take a bare name, which only the filter's extension turns into the file's name.
        Chooser chooser(choice, QFileDialog::AnyFile);
        for (;;) {
            std::optional<xstring> path = chooser.Run();
            if (!path)
                return path;
            const auto found = platform::Stat(path->native(), platform::Links::Follow);
            if (found && found->kind == platform::FileKind::File)
                return path;
            ShowError(Text("UI.ERR_NO_SUCH_FILE", *path), choice.title);
        }
    });
}

std::optional<xstring> ChooseFileToSave(const FileChoice& choice)
{
    return OnGuiThread([&] {
        Chooser chooser(choice, QFileDialog::AnyFile);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        // The question is ours, since only we know the name with its extension.
        chooser.setOption(QFileDialog::DontConfirmOverwrite);
        for (;;) {
            std::optional<xstring> path = chooser.Run();
            if (!path || !Exists(ToQt(*path)) ||
                AskYesNo(Text("UI.QUE_OVERWRITE", *path), {Severity::Warning, choice.title, true}))
                return path;
        }
    });
}

std::optional<xstring> ChooseAnyFile(const FileChoice& choice, bool* read_only, int* filter)
{
    return OnGuiThread([&] {
        Chooser chooser(choice, QFileDialog::AnyFile, !read_only);
        // A desktop's own dialog takes a new name only when it is saving.
        if (!read_only) {
            chooser.setAcceptMode(QFileDialog::AcceptSave);
            chooser.setOption(QFileDialog::DontConfirmOverwrite);
            chooser.setLabelText(QFileDialog::Accept, Text("COMMON.OK"));
            return chooser.Run(filter);
        }
        auto* box = Named(new QCheckBox(Text("UI.OPEN_READ_ONLY"), &chooser), "readOnly");
        box->setChecked(*read_only);
        if (auto* grid = qobject_cast<QGridLayout*>(chooser.layout()))
            grid->addWidget(box, grid->rowCount(), 1);
        std::optional<xstring> path = chooser.Run(filter);
        *read_only = box->isChecked();
        return path;
    });
}

std::optional<xstring> ChooseFolder(const QString& title, const xstring& start)
{
    return OnGuiThread(
        [&] { return Chooser({.title = title, .start = start}, QFileDialog::Directory).Run(); });
}

} // namespace velkarn
