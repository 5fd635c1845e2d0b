#pragma once

#include "browser/core/document_dialogs.h"
#include "ui/dialogs.h"

class QLineEdit;

namespace velkarn::browser {

/// "commentDialog": an item's description and keywords. Its "pickKeywords" button opens "keywordList".
class CEditCommentDialog final : public Dialog {
public:
    explicit CEditCommentDialog(const CommentRequest& request);

    ItemComment comment() const;

private:
    void PickKeywords(const KeywordSet& known);

    QLineEdit* description_;
    QLineEdit* keywords_;
};

} // namespace velkarn::browser
