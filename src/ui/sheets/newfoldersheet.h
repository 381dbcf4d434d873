#pragma once

#include "ui/common/placeholdersheet.h"

#include <QString>

// Creates a folder in the browser's current folder, starting with the given name. For now a
// placeholder. GUI thread.
class NewFolderSheet : public PlaceholderSheet
{
    Q_OBJECT
public:
    explicit NewFolderSheet(const QString &name, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }

private:
    QString m_name;
};
