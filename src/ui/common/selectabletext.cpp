/*
 * Configures the caller's text box in place and keeps no state, leaving its content and size to
 * the caller.
 */
#include "ui/common/selectabletext.h"

#include <QTextDocument>
#include <QTextEdit>

void makeSelectableText(QTextEdit *text)
{
    text->setReadOnly(true);
    text->setAcceptRichText(false);
    // Set after setReadOnly(), which chooses interaction flags of its own.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFrameShape(QFrame::NoFrame);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text->setLineWrapMode(QTextEdit::WidgetWidth);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setTabChangesFocus(true);
    text->setFocusPolicy(Qt::ClickFocus);
    // Without a margin the document's height is that of its lines alone.
    text->document()->setDocumentMargin(0);
    QPalette transparent = text->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    text->setPalette(transparent);
    text->viewport()->setAutoFillBackground(false);
}
