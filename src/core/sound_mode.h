#pragma once

#include <QString>

namespace brindle {

// Whether the gated sound cues play: they do in the modes "ONPerm" and
// "ONTemp" only. The sound window sets one of "ONPerm", "ONTemp", "OFFPerm"
// and "OFFTemp"; a temporary choice holds for this run only: at exit the
// opposite permanent value is stored, so the next run starts the other way
// round. Letter case matters.
class SoundMode {
public:
    QString value() const;
    // An empty value (no "audio.txt" value, or an empty one) is "ONPerm", the
    // mode of a fresh installation. Any other text is taken as it stands: a
    // mode such as "OFF" keeps the gated cues silent.
    void set(const QString &value);
    bool cuesOn() const; // ONPerm or ONTemp
    // The value "audio.txt" receives when the program exits: a temporary mode
    // turns into the opposite permanent one, any other mode stays as it is.
    QString valueStoredAtExit() const;
    // "Audio notifications are ..." for the sound window's status line; a
    // mode other than the four reads as permanently disabled, which is what
    // it does.
    QString statusText() const;

    static QString onPermanently() { return QStringLiteral("ONPerm"); }
    static QString onTemporarily() { return QStringLiteral("ONTemp"); }
    static QString offPermanently() { return QStringLiteral("OFFPerm"); }
    static QString offTemporarily() { return QStringLiteral("OFFTemp"); }

private:
    QString m_value = onPermanently();
};

} // namespace brindle
