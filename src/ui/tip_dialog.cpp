#include "ui/tip_dialog.h"

#include "base/xtextfile.h"
#include "suite/folders.h"
#include "suite/options.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace velkarn {
namespace {

constexpr int kWidthInCharacters = 60;
constexpr int kHeightInLines = 6;
constexpr int kGap = 14;
constexpr qreal kHeadingScale = 1.5;

QStringList LoadTips(const xstring& file)
{
    QStringList tips;
    try {
        for (xstring& line : LoadTextLines(GetLocalizationDir() + file))
            if (!line.trim_and_collapse().empty())
                tips << ToQt(line);
    } catch (const generic_error& error) {
        ShowError(Text("TIPS.ERR_NO_FILE") + '\n' + ToQt(error.message()), Text("TIPS.TITLE"));
    }
    return tips;
}

QFrame* NewCard(QLabel* tip)
{
    QLabel* heading = BoldFont(PlainLabel(Text("TIPS.DID_YOU_KNOW")), kHeadingScale);
    const QFontMetrics metrics = tip->fontMetrics();
    tip->setMinimumSize(kWidthInCharacters * metrics.averageCharWidth(), kHeightInLines * metrics.height());
    tip->setAlignment(Qt::AlignTop);

    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    card->setBackgroundRole(QPalette::Base);
    card->setAutoFillBackground(true);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(kGap, kGap, kGap, kGap);
    grid->setSpacing(kGap);
    grid->addWidget(IconLabel("help-hint"), 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(heading, 0, 1);
    grid->addWidget(tip, 1, 1);
    grid->setRowStretch(1, 1);
    return card;
}

void StoreTipState(BooleanOption show_option, bool show, IntegerOption next_tip_option, int next_index)
{
    try {
        SetBooleanOption(show_option, show);
        SetIntegerOption(next_tip_option, next_index);
    } catch (const generic_error&) {
        // The same tip comes again.
    }
}

} // namespace

CTipDlg::CTipDlg(const xstring& tips_file, BooleanOption show_option, IntegerOption next_tip_option)
    : Dialog("tipDialog", Text("TIPS.TITLE")), show_option_(show_option), next_tip_option_(next_tip_option),
      next_index_(GetIntegerOption(next_tip_option)), tips_(LoadTips(tips_file))
{
    auto* rows = new QVBoxLayout(this);
    tip_ = WrappedLabel({}, "tip");
    rows->addWidget(NewCard(tip_), 1);

    auto* bottom = new QHBoxLayout;
    rows->addLayout(bottom);
    show_at_startup_ = Named(new QCheckBox(Text("TIPS.SHOW_ON_STARTUP")), "showAtStartup");
    bottom->addWidget(show_at_startup_);
    show_at_startup_->setChecked(GetBooleanOption(show_option));

    QDialogButtonBox* buttons = DialogButtons(this, QDialogButtonBox::Close);
    bottom->addWidget(buttons);
    QPushButton* next =
        Named(buttons->addButton(Text("TIPS.NEXT_BUTTON"), QDialogButtonBox::ActionRole), "next");
    next->setEnabled(!tips_.isEmpty());
    connect(next, &QPushButton::clicked, this, &CTipDlg::ShowNextTip);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    buttons->button(QDialogButtonBox::Close)->setFocus();
    ShowNextTip();
}

CTipDlg::~CTipDlg()
{
    StoreTipState(show_option_, show_at_startup_->isChecked(), next_tip_option_, next_index_);
}

void CTipDlg::ShowNextTip()
{
    if (tips_.isEmpty())
        return tip_->setText(Text("TIPS.ERR_NO_FILE"));
    if (next_index_ < 0 || next_index_ >= tips_.size())
        next_index_ = 0;
    tip_->setText(tips_[next_index_++]);
}

void ShowTipOfTheDay()
{
    CTipDlg(GetMessageText("VR.TIPS_FILE"), BooleanOption::TipOfTheDay, IntegerOption::LastTip).exec();
}

void ShowTipAtStartup()
{
    if (GetBooleanOption(BooleanOption::TipOfTheDay))
        return ShowTipOfTheDay();
    // What a dialog that was not shown would store, without reading tips that nobody will see.
    StoreTipState(BooleanOption::TipOfTheDay, false, IntegerOption::LastTip,
                  GetIntegerOption(IntegerOption::LastTip));
}

} // namespace velkarn
