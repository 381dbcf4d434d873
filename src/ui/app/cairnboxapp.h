#pragma once

#include <QObject>

#include <memory>

class QMainWindow;

// The application: builds the windows and keeps them for the life of the process.
// Lives on the GUI thread.
class CairnboxApp : public QObject
{
    Q_OBJECT
public:
    CairnboxApp();
    ~CairnboxApp() override;

    void show();

private:
    std::unique_ptr<QMainWindow> m_mainWindow;
};
