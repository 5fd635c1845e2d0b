#pragma once

#include <QIcon>
#include <QString>

/// What kind of file a name stands for. The file is never opened, and each type is looked up once. GUI
/// thread; the references stay valid.
namespace velkarn {

struct FileType {
    QString mime; ///< "image/png"
    QString name; ///< "PNG image"
    QIcon icon;   ///< Never null.
};

/// `name` may be a path. The suite's own extensions are known without an installed MIME file.
const FileType& FileTypeOf(const QString& name);
const FileType& FolderType();
const FileType& LinkType();
/// A FIFO, a socket or a device.
const FileType& SpecialFileType();

} // namespace velkarn
