#pragma once

#include "core/accounts/account.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// What the picture programs share: the application set up as main.cpp sets it up, the folder the
// pictures go to, the server the application talks to, the account the pictures show, and the
// saving of a picture. Each program runs inside tests/support/with-services.sh (a throw-away
// home, the moto servers) under Xvfb: scripts/screenshot.sh SET OUTPUT-FOLDER. GUI thread.
namespace Shots {

// Gives the application its names and icon theme, and returns the folder the program's one
// argument names, made where missing. Ends the program with its usage when there is none.
QDir start();
// Points every client the application makes at `server`.
void useServer(const QUrl &server);
// The account the pictures show: "Work", with a key ID of its own.
Account work(R2Jurisdiction jurisdiction = R2Jurisdiction::Standard);
// Stores the account and its secret through the application's own store.
void store(const Account &account, const QString &secret = QStringLiteral("screenshot-secret"));

// Lets the event loop lay out and draw what was asked, for `ms` milliseconds.
void settle(int ms = 400);
// Saves the whole screen (menus and message boxes included) as `name` in the folder.
bool saveScreen(const QDir &folder, const QString &name);
// Saves what the widget draws, alone, as `name` in the folder.
bool saveWidget(QWidget *widget, const QDir &folder, const QString &name);

// Runs the steps one after another, `gapMs` apart and the first after `firstMs`, inside the
// application's event loop, so that a step may open a window that runs its own; then ends the
// loop. Returns the loop's exit code.
int runSteps(const QList<std::function<void()>> &steps, int firstMs, int gapMs);

} // namespace Shots
