#pragma once

#include "base/guid.h"

#include <QString>

class QWidget;

/// The pages of the properties sheet that only show things.
namespace velkarn::browser {

class CBrowserDoc;

QWidget* NewGeneralPage(const CBrowserDoc& document);
QWidget* NewEncryptionPage(const CBrowserDoc& document);
QWidget* NewStatisticsPage(const CBrowserDoc& document);

/// What kind of key opens a storage.
QString KeyMaterialText(const Guid& identifier);

} // namespace velkarn::browser
