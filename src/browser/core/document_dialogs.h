#pragma once

#include "browser/core/filter_criteria.h"

#include <functional>
#include <optional>

namespace velkarn::browser {

struct ItemSelectorRequest {
    xstring title;
    xstring check_box_text;
    bool checked = false;
};

struct ItemSelection {
    std::vector<xstring> paths;
    bool checked = false;
};

struct ItemComment {
    xstring description;
    xstring keywords; ///< Joined by ",".
};

struct CommentRequest {
    ItemComment current;
    bool description_enabled = false;
    bool keywords_enabled = false;
    bool read_only = false;
    KeywordSet known_keywords;
};

struct FilterRequest {
    FilterCriteria criteria; ///< To start from: the defaults while the results are shown.
    bool scope_enabled = true;
    bool can_refilter = false;
    bool keywords_supported = false;
    KeywordSet known_keywords;
    /// How many files carry a keyword; with an empty one, how many carry none.
    std::function<std::size_t(const xstring& keyword)> count_files;
};

struct FilterChoice {
    FilterCriteria criteria;
    bool refilter = false;
};

enum class PropertiesPage { General, Descriptions };

/// The questions that only the Browser asks. An empty answer means Cancel. Message boxes, name conflicts and
/// progress go through GetPrompts.
class DocumentDialogs {
public:
    virtual ~DocumentDialogs() = default;

    /// The text as typed; the caller checks it.
    virtual std::optional<xstring> AskItemName(const xstring& title, const xstring& name) = 0;
    /// A folder of the document to move items to, or null.
    virtual CEncryptedFolder* AskDestinationFolder(const CBrowserDoc& document) = 0;
    /// A folder on disk to decrypt into. The dialog remembers the last one, as the settings say.
    virtual std::optional<xstring> AskDecryptFolder() = 0;
    /// Files and folders on disk. The dialog remembers the last folder, as the settings say.
    virtual std::optional<ItemSelection> SelectItems(const ItemSelectorRequest& request) = 0;
    virtual std::optional<ItemComment> EditComment(const CommentRequest& request) = 0;
    virtual std::optional<FilterChoice> AskFilter(const FilterRequest& request) = 0;
    /// Changes go through CBrowserDoc::SetDescriptions.
    virtual void ShowProperties(CBrowserDoc& document, PropertiesPage page) = 0;

    /// Runs the call while the windows stay alive, and rethrows its error.
    virtual void RunLong(const std::function<void()>& call) = 0;
};

} // namespace velkarn::browser
