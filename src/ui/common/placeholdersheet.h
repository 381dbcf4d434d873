#pragma once

#include <QDialog>

// A sheet whose content is not built yet: a placeholder view and a "Cancel" button that closes
// it. Shown window-modally over the main window with open(). GUI thread.
class PlaceholderSheet : public QDialog
{
    Q_OBJECT
public:
    PlaceholderSheet(const QString &symbol, const QString &title, const QString &description,
                     QWidget *parent = nullptr);
};
