#include "browser/ui/frame/caption_bar.h"

#include "browser/core/settings.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velkarn::browser {
namespace {

constexpr Switch kShowCaptionBar{u"Settings\\Application", u"Show Quick Command Bar", true};
constexpr int kPictureSize = 24;

struct Offer {
    const char* button_key;
    const char* text_key;
    const char* icon;
    Command command;
};

/// By CaptionMode.
constexpr Offer kOffers[] = {
    {"BROWSER.CAPTION_BUTTON_NEW", "BROWSER.CAPTION_TEXT_NEW", "document-new", Command::FileNew},
    {"BROWSER.CAPTION_BUTTON_OPEN", "BROWSER.CAPTION_TEXT_OPEN", "document-open", Command::FileOpen},
    {"BROWSER.CAPTION_BUTTON_ENCRYPT_FILE", "BROWSER.CAPTION_TEXT_ENCRYPT_FILE", "encrypt",
     Command::EncryptObject},
    {"BROWSER.CAPTION_BUTTON_DECRYPT_CONTAINERS", "BROWSER.CAPTION_TEXT_DECRYPT_CONTAINERS", "decrypt",
     Command::DecryptContainer},
    {"BROWSER.CAPTION_BUTTON_VIEW", "BROWSER.CAPTION_TEXT_VIEW", "view-preview", Command::View},
    {"BROWSER.CAPTION_BUTTON_ENCRYPT", "BROWSER.CAPTION_TEXT_ENCRYPT", "encrypt", Command::Encrypt},
    {"BROWSER.CAPTION_BUTTON_DECRYPT", "BROWSER.CAPTION_TEXT_DECRYPT", "decrypt", Command::Decrypt},
    {"BROWSER.CAPTION_BUTTON_DECRYPT_FOLDER", "BROWSER.CAPTION_TEXT_DECRYPT_FOLDER", "decrypt",
     Command::Decrypt},
    {"BROWSER.CAPTION_BUTTON_FILTER_CONTENTS", "BROWSER.CAPTION_TEXT_FILTER_CONTENTS", "edit-find",
     Command::Filter},
};

} // namespace

CaptionBar::CaptionBar(std::function<void(Command)> execute)
    : picture_(new QLabel), text_(WrappedLabel({}, "captionText")),
      button_(Named(new QPushButton, "captionButton")), wanted_(kShowCaptionBar.Get())
{
    setObjectName("quickCommandBar");
    // Taking the focus would change which view the command is for.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QPushButton::clicked, this,
            [this, execute = std::move(execute)] { execute(command_); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(picture_);
    row->addWidget(text_, 1);
    row->addWidget(button_);
    hide();
}

void CaptionBar::SetMode(CaptionMode mode)
{
    if (mode != mode_ && mode != CaptionMode::Hidden) {
        const Offer& offer = kOffers[int(mode)];
        picture_->setPixmap(Icon(offer.icon).pixmap(kPictureSize));
        text_->setText(Text(offer.text_key));
        button_->setText(Text(offer.button_key));
        command_ = offer.command;
    }
    mode_ = mode;
    setVisible(wanted_ && mode != CaptionMode::Hidden);
}

void CaptionBar::EnableButton(bool enable)
{
    button_->setEnabled(enable);
}

void CaptionBar::SetWanted(bool wanted)
{
    wanted_ = wanted;
    kShowCaptionBar.Set(wanted);
    SetMode(mode_);
}

} // namespace velkarn::browser
