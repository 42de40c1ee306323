#pragma once

#include "core/windows/secondary_window.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace brindle {

class PictureButton;
class RegistryScanner;

// The registry scanner's window: looks for the registry codes in the names
// of the keys under a root key of the Wine prefix's registry, and deletes a
// key the user picks from the results.
class RegistryScannerWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // Making the window loads it: the scanner reads its codes afresh. Closing
    // it unloads the scanner; showing it again loads it again.
    RegistryScannerWindow(RegistryScanner &scanner, QWidget *parent);
    ~RegistryScannerWindow() override;

    RegistryScanner &scanner() { return m_scanner; }
    const QStringList &registryCodes() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void connectScanner();
    void showStatus(const QString &text);
    void showScanning(bool scanning);

    RegistryScanner &m_scanner;
    QPlainTextEdit *m_statusBox = nullptr; // Text3
    QListWidget *m_results = nullptr;      // listreg
    QLabel *m_resultsCaption = nullptr;    // Label3
    PictureButton *m_start = nullptr;      // startscanregbutton
    PictureButton *m_delete = nullptr;     // Image3
    bool m_showsBusyCursor = false;
};

} // namespace brindle
