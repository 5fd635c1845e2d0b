#include "ui/key_file_field.h"

#include "base/file_system.h"
#include "keys/key_file.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "ui/guard.h"
#include "ui/text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velkarn {
namespace {

QPushButton* Button(const char* name, const QString& text, std::function<void()> command)
{
    auto* button = Named(new QPushButton(text), name);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, Guard(std::move(command)));
    return button;
}

} // namespace

KeyFileField::KeyFileField(const KeyQuestion& question, Handlers handlers) : handlers_(std::move(handlers))
{
    QWidget* field = nullptr;
    if (question.key_files.size() > 1) {
        auto* found = Named(new QComboBox, "foundKeyFiles");
        found->setEditable(true);
        found->setCompleter(nullptr);
        found->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        for (const xstring& path : question.key_files)
            found->addItem(ToQt(path));
        file_ = found->lineEdit();
        field = found;
    } else {
        field = file_ =
            new QLineEdit(question.key_files.empty() ? QString() : ToQt(question.key_files.front()));
    }
    file_->setObjectName("keyFile");
    connect(file_, &QLineEdit::textEdited, this, [this] { handlers_.edited(); });

    QPushButton* create = Button("newKeyFile", Text("KM.NEW_KEY_FILE"), [this] { CreateNewKeyFile(); });
    create->setHidden(!question.may_create_key_file);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(field, 1);
    layout->addWidget(Button("browse", Text("KM.BROWSE_KEY_FILE"), [this] { Browse(); }));
    layout->addWidget(create);
    setFocusProxy(field);
}

xstring KeyFileField::path() const
{
    return FromQt(file_->text());
}

FileChoice KeyFileField::KeyFileChoice(const QString& title) const
{
    FileChoice choice{.title = title, .start = path()};
    if (source_ != KeySource::AnyFile) {
        choice.filters = {{Text("COMMON.KEY_FILES"), QString("*.") + kKeyFileExtension}};
        choice.default_extension = kKeyFileExtension;
    }
    return choice;
}

void KeyFileField::Browse()
{
    if (const std::optional<xstring> chosen =
            ChooseFileToOpen(KeyFileChoice(Text("KM.SELECT_KEY_FILE_TITLE")))) {
        file_->setText(ToQt(*chosen));
        handlers_.problem(ToQt(CheckKeyFile(source_, *chosen)));
    }
}

void KeyFileField::CreateNewKeyFile()
{
    const std::optional<xstring> chosen = ChooseAnyFile(KeyFileChoice(Text("KM.NEW_KEY_FILE_TITLE")));
    if (!chosen)
        return;
    if (PathExists(*chosen))
        return handlers_.problem(Text("KM.ERR_KEY_FILE_EXISTS", *chosen));
    CreateKeyFile(*chosen);
    file_->setText(ToQt(*chosen));
    handlers_.created(*chosen);
}

} // namespace velkarn
