#pragma once

#include "ui/model/helptopic.h"

#include <QColor>
#include <QIcon>

// A help topic's symbol: the desktop theme's matching symbolic icon, else a drawn one in
// `tint`. GUI thread.
QIcon helpTopicIcon(HelpTopic topic, const QColor &tint);
