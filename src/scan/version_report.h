#pragma once

#include <QLocale>
#include <QString>

namespace brindle {

// What `--version` prints, for the program and brindle-scan alike: the
// program's version, then what its program folder knows: the date of the
// definitions as the Main page gives it, the serial and signed time of the
// installed signed set when there is one, the number of definitions and of
// content signatures (the counts a scan would load), and the folder itself.
// It reads the folder and changes nothing in it.
namespace version_report {

inline constexpr const char *kProgramVersion = "3.3.1";

QString text(const QString &programFolder, const QLocale &locale = QLocale::system());

} // namespace version_report

} // namespace brindle
