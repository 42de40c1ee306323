#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString programFolder()
{
    return qEnvironmentVariable("BRINDLE_PROGRAM_DIR");
}

QByteArray readProgramFile(const QString &name)
{
    QFile file(programFolder() + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct WavFormat {
    quint16 audioFormat = 0, channels = 0, bitsPerSample = 0;
    quint32 sampleRate = 0;
    QByteArray samples;
};

// Walks the RIFF chunks of a WAV file.
std::optional<WavFormat> parseWav(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in.skipRawData(12);
    WavFormat format;
    while (!in.atEnd()) {
        char id[4];
        quint32 size = 0;
        if (in.readRawData(id, 4) != 4)
            return std::nullopt;
        in >> size;
        const QByteArray chunk = bytes.mid(in.device()->pos(), size);
        if (QByteArray(id, 4) == "fmt ") {
            QDataStream fmt(chunk);
            fmt.setByteOrder(QDataStream::LittleEndian);
            quint32 byteRate = 0;
            quint16 blockAlign = 0;
            fmt >> format.audioFormat >> format.channels >> format.sampleRate >> byteRate >>
                blockAlign >> format.bitsPerSample;
        } else if (QByteArray(id, 4) == "data") {
            format.samples = chunk;
        }
        in.skipRawData(static_cast<int>(size));
    }
    return format;
}

} // namespace

class TestDefaultInstallation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsFiles_data();
    void settingsFiles();
    void soundCues();
    void documentation();
};

void TestDefaultInstallation::settingsFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const auto row = [](const char *name, const QByteArray &bytes) {
        QTest::newRow(name) << QString::fromLatin1(name) << bytes;
    };
    // An idle installation: no Active Agent, no schedules, no automatic updates.
    row("audio.txt", "\"ONPerm\"\r\n");
    row("realtime.txt", "\"OFF\"\r\n");
    row("ScanTime.txt", "\"OFF\"\r\n");
    row("ScanStatus.txt", "\"TurnOFF\"\r\n");
    row("Autodatestatus.txt", "\"OFF\"\r\n");
    row("DatabasePassword.txt", "\"pelltower9\"\r\n");
    for (const char *empty :
         {"timestamp.txt", "scanlist.txt", "AntiIgnore.txt", "Autoscan.txt", "AutoScanType.txt",
          "AutoScanStatus.txt", "AutoScanTime.txt", "Autodatetime.txt", "Autodatetype.txt",
          "Scanlocation.txt", "Blacklistmicrosoft.txt", "Blacklistspyware.txt",
          "CorporationBankBlacklist.txt", "UpdateServer.txt", "UpdateKey.txt"})
        row(empty, QByteArray());
}

void TestDefaultInstallation::settingsFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // The values are checked in the sources: the program rewrites some of these
    // files in its folder as soon as it has run once.
    QFile source(qEnvironmentVariable("BRINDLE_SOURCE_DIR") + u"/data/settings/"_s + name);
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(name));
    QCOMPARE(source.readAll(), bytes);
    QVERIFY2(QFile::exists(programFolder() + u'/' + name), qPrintable(name));
}

void TestDefaultInstallation::soundCues()
{
    const QStringList cues{u"Welcome.WAV"_s,     u"BeginningScan.WAV"_s, u"Attnetion.WAV"_s,
                           u"Clean.WAV"_s,       u"schedule.WAV"_s,      u"piclocation.WAV"_s,
                           u"eradicated.WAV"_s,  u"FirewallAct.WAV"_s,   u"firewalldeac.WAV"_s,
                           u"acessupdate.WAV"_s, u"databasedlok.WAV"_s,  u"sysmessage.WAV"_s};
    QSet<QByteArray> distinct;
    for (const QString &cue : cues) {
        const std::optional<WavFormat> wav = parseWav(readProgramFile(cue));
        QVERIFY2(wav, qPrintable(cue));
        QCOMPARE(wav->audioFormat, quint16(1));
        QCOMPARE(wav->channels, quint16(1));
        QCOMPARE(wav->sampleRate, quint32(22050));
        QCOMPARE(wav->bitsPerSample, quint16(16));
        const double seconds = wav->samples.size() / 2.0 / 22050.0;
        QVERIFY2(seconds > 0.1 && seconds < 2.0, qPrintable(cue));
        QVERIFY2(wav->samples.count('\0') < wav->samples.size(), qPrintable(cue));
        distinct.insert(QCryptographicHash::hash(wav->samples, QCryptographicHash::Sha256));
    }
    QCOMPARE(distinct.size(), cues.size());
}

void TestDefaultInstallation::documentation()
{
    const QByteArray text = readProgramFile(u"Documentation.txt"_s);
    QVERIFY(text.size() > 2000);
    QVERIFY(text.endsWith("\r\n"));
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    QCOMPARE(text.count('\r'), text.count("\r\n"));
    QVERIFY(text.contains("Brindle Antivirus and Antispyware"));
}

QTEST_GUILESS_MAIN(TestDefaultInstallation)
#include "tst_default_installation.moc"
