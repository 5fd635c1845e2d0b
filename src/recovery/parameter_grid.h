#pragma once

#include "components/algorithms.h"
#include "ui/property_grid.h"

namespace velkarn::recovery {

/// Lets the user set the algorithms from among the values that the installed components declare. Each choice
/// is written at once, with whatever the component makes of the other settings.
class CPropList final : public PropertyGrid {
public:
    explicit CPropList(Algorithms& algorithms);

    /// Shows the algorithms as they now are. One that is not installed becomes the default.
    void Refresh();

private:
    struct Option {
        QString text;
        bool current;
        std::function<void()> choose;
    };
    struct Row {
        Property* property;
        std::function<std::vector<Option>()> list;
        /// The value shown when none of the options is the current one.
        std::function<QString()> unlisted;
    };
    using Numbers = std::vector<std::uint32_t>;
    using NumberText = QString (*)(std::uint32_t);
    using Choose = std::function<void(std::uint32_t)>;

    void AddCipherRows();
    void AddCompressorRows();
    void AddHashRows();
    void AddChoice(
        const char* name, const char* label, std::function<std::vector<Option>()> list,
        std::function<QString()> unlisted = [] { return QString(); });

    static std::vector<Option> ClassOptions(ComponentKind kind, const Guid& current,
                                            const std::function<void(const Guid&)>& choose);
    static std::vector<Option> NumberOptions(const Numbers& numbers, NumberText text, std::uint32_t setting,
                                             const Choose& choose);
    static std::vector<Option> SchemeOptions(const std::vector<xstring>& names, std::uint32_t setting,
                                             const Choose& choose);

    Algorithms& algorithms_;
    std::vector<Row> choices_;
};

} // namespace velkarn::recovery
