#include "browser/ui/frame/status_bar.h"

#include "base/number_text.h"
#include "browser/core/browser_doc.h"
#include "browser/ui/frame/state_colors.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace velkarn::browser {
namespace {

constexpr int kMaxPaneLength = 23;
constexpr int kPaneMargin = 6;

} // namespace

CBrowserStatusBar::CBrowserStatusBar()
    : message_(new ElidedLabel({}, "statusMessage")), state_(PlainLabel({}, "statusState")),
      cipher_(PlainLabel({}, "statusCipher")), compressor_(PlainLabel({}, "statusCompressor"))
{
    message_->setContentsMargins(kPaneMargin, 0, 0, 0);
    addWidget(message_, 1);
    for (QLabel* pane : {state_, cipher_, compressor_}) {
        pane->setContentsMargins(kPaneMargin, 0, kPaneMargin, 0);
        addPermanentWidget(pane);
    }
    ShowDocumentState(nullptr);
}

void CBrowserStatusBar::ShowDocumentState(const CBrowserDoc* document)
{
    QPalette colors = palette();
    const auto show_state = [&](const char* key, DocumentState state) {
        state_->setText(Text(key));
        colors.setColor(QPalette::WindowText, ColorOf(state, colors));
    };
    if (!document || !document->IsOpen()) {
        state_->setText(Text("BROWSER.STATUS_READY"));
        cipher_->setText(Text("BROWSER.STATUS_NONE"));
        compressor_->setText(Text("BROWSER.STATUS_NONE"));
    } else {
        if (document->IsReadOnly())
            show_state("BROWSER.STATUS_READONLY", DocumentState::ReadOnly);
        else if (document->IsModified())
            show_state("BROWSER.STATUS_MODIFIED", DocumentState::Modified);
        else
            show_state("BROWSER.STATUS_UNCHANGED", DocumentState::Unchanged);
        cipher_->setText(ToQt(document->info().algorithms.cipher).left(kMaxPaneLength));
        compressor_->setText(ToQt(document->info().algorithms.compressor).left(kMaxPaneLength));
    }
    state_->setPalette(colors);
}

void CBrowserStatusBar::ShowSelection(std::uint64_t folders, std::uint64_t files, std::uint64_t size)
{
    message_->setText(folders == 0 && files == 0 ? Text("BROWSER.STATUS_NOTHING_SELECTED")
                                                 : Text("BROWSER.STATUS_STATISTICS", files, folders,
                                                        SizeToText(size), FormatNumber(size)));
}

void CBrowserStatusBar::ShowSizes(const QString& comment, std::uint64_t size)
{
    if (comment.isEmpty())
        message_->setText(Text("BROWSER.STATUS_CONT_SIZE", SizeToText(size), FormatNumber(size)));
    else
        message_->setText('"' + comment.simplified() + "\" " +
                          Text("BROWSER.STATUS_SIZE", SizeToText(size), FormatNumber(size)));
}

void CBrowserStatusBar::ClearMessage()
{
    message_->clear();
}

} // namespace velkarn::browser
