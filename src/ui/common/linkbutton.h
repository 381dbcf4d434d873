#pragma once

#include <QPushButton>

// A button that looks like a hyperlink: flat, link-coloured, with a pointing-hand cursor.
// GUI thread.
class LinkButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);
};
