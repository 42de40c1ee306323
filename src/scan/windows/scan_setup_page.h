#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

namespace brindle {

class TwipsLayout;

// The Scan Setup page: the definitions figures, the marks of the location
// schedule's period, and the scan list with the links that change it.
class ScanSetupPage : public QWidget {
    Q_OBJECT
public:
    ScanSetupPage(const TwipsLayout &layout, QWidget *parent);

    void setScanList(const QStringList &locations);
    QStringList scanList() const;
    QListWidget &scanListView() { return *m_scanList; }
    void setDefinitionsCount(const QString &line);
    void setProtectionFigure(const QString &line);
    void setFilePeriodMarks(const QStringList &marks);

Q_SIGNALS:
    void addLocationRequested();
    void saveScanListRequested();
    void locationDoubleClicked(int row);

private:
    void buildStatusSection(const TwipsLayout &layout);
    void buildQueueSection(const TwipsLayout &layout);

    QListWidget *m_scanList = nullptr;
    QLabel *m_definitionsCount = nullptr;
    QLabel *m_protectionFigure = nullptr;
    QList<QLabel *> m_filePeriodMarks;
};

} // namespace brindle
