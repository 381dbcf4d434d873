#pragma once

class QPainter;
class QStyleOptionViewItem;

// The outline of the row a context menu acts on. A right click leaves the selection alone, so
// that row needs a mark of its own while its menu is open. `width` is the viewport's.
void paintMenuRowMark(QPainter *painter, const QStyleOptionViewItem &option, int width);
