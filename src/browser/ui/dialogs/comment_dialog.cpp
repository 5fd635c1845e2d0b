#include "browser/ui/dialogs/comment_dialog.h"

#include "ui/actions.h"
#include "ui/text.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace velkarn::browser {
namespace {

constexpr int kEditCharacters = 60;

/// The keywords that the document knows, each with a check box.
class CKeywordList final : public Dialog {
public:
    CKeywordList(const KeywordSet& known, const KeywordSet& chosen)
        : Dialog("keywordList", Text("BROWSER.KEYWORD_LIST_TITLE")), list_(Named(new QTreeWidget, "keywords"))
    {
        list_->setHeaderLabel("Keyword");
        list_->setRootIsDecorated(false);
        for (const xstring_nocase& keyword : known) {
            auto* row = new QTreeWidgetItem(list_, {ToQt(keyword)});
            row->setCheckState(0, chosen.contains(keyword) ? Qt::Checked : Qt::Unchecked);
        }
        // A click on the box has toggled it already; one on the label has not.
        connect(list_, &QTreeWidget::itemPressed, this,
                [this](QTreeWidgetItem* row) { state_at_press_ = row->checkState(0); });
        connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
            row->setCheckState(0, state_at_press_ == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        });

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(list_);
        layout->addWidget(DialogButtons(this));
        resize(300, 360);
    }

    /// Keywords that are not listed stay.
    KeywordSet ApplyTo(KeywordSet keywords) const
    {
        for (QTreeWidgetItemIterator row(list_); *row; ++row) {
            const xstring_nocase keyword = FromQt((*row)->text(0));
            if ((*row)->checkState(0) == Qt::Checked)
                keywords.insert(keyword);
            else
                keywords.erase(keyword);
        }
        return keywords;
    }

private:
    QTreeWidget* list_;
    Qt::CheckState state_at_press_ = Qt::Unchecked;
};

QLabel* PromptFor(QLineEdit* edit, const char* key)
{
    QLabel* label = PlainLabel(Text(key));
    label->setBuddy(edit);
    return label;
}

} // namespace

CEditCommentDialog::CEditCommentDialog(const CommentRequest& request)
    : Dialog("commentDialog", Text("BROWSER.EDIT_COMMENT_TITLE")),
      description_(Named(new QLineEdit(ToQt(request.current.description)), "description")),
      keywords_(Named(new QLineEdit(ToQt(request.current.keywords)), "keywords"))
{
    description_->setToolTip(Text("BROWSER.EDIT_COMMENT_TOOLTIP_COMMENT"));
    description_->setEnabled(request.description_enabled && !request.read_only);
    description_->setMinimumWidth(kEditCharacters * fontMetrics().averageCharWidth());
    keywords_->setToolTip(Text("BROWSER.EDIT_COMMENT_TOOLTIP_KEYWORDS"));
    keywords_->setEnabled(request.keywords_enabled && !request.read_only);
    QToolButton* pick =
        NewToolButton("pickKeywords", "list-add", Text("BROWSER.EDIT_COMMENT_TOOLTIP_PLUS_BUTTON"),
                      [this, known = request.known_keywords] { PickKeywords(known); });
    pick->setEnabled(keywords_->isEnabled() && !request.known_keywords.empty());

    auto* layout = new QGridLayout(this);
    layout->addWidget(PromptFor(description_, "BROWSER.EDIT_COMMENT_PROMPT"), 0, 0, 1, 2);
    layout->addWidget(description_, 1, 0, 1, 2);
    layout->addWidget(PromptFor(keywords_, "BROWSER.EDIT_COMMENT_KEYWORDS_PROMPT"), 2, 0, 1, 2);
    layout->addWidget(keywords_, 3, 0);
    layout->addWidget(pick, 3, 1);
    layout->setRowStretch(4, 1);
    QDialogButtonBox* buttons = DialogButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!request.read_only);
    layout->addWidget(buttons, 5, 0, 1, 2);
}

ItemComment CEditCommentDialog::comment() const
{
    return {FromQt(description_->text()), FromQt(keywords_->text())};
}

void CEditCommentDialog::PickKeywords(const KeywordSet& known)
{
    const KeywordSet typed = ParseKeywords(FromQt(keywords_->text()));
    CKeywordList list(known, typed);
    if (list.exec() != Accepted)
        return;
    if (const KeywordSet chosen = list.ApplyTo(typed); chosen != typed)
        keywords_->setText(ToQt(JoinKeywords(chosen)));
}

} // namespace velkarn::browser
