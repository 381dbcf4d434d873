#include "ui/app/cairnboxapp.h"

#include <QMainWindow>

CairnboxApp::CairnboxApp() : m_mainWindow(std::make_unique<QMainWindow>())
{
    m_mainWindow->setWindowTitle(QStringLiteral("Cairnbox"));
    m_mainWindow->setMinimumSize(760, 440);
}

CairnboxApp::~CairnboxApp() = default;

void CairnboxApp::show()
{
    m_mainWindow->show();
}
