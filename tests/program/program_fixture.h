/*
 * Writes the two Jet databases that a test's program folder holds, one of definitions and one of
 * registry codes, and brings in the fakes the program tests share. Both writers build one table in
 * memory and hand it to JetWriter with a password, so whoever reads the files back must open them
 * with the same one.
 */
#pragma once

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "definitions/definition_database.h"
#include "definitions/jet_writer.h"
#include "platform/drives.h"
#include "platform/shell.h"
#include "support/fake_clock.h"
#include "support/fixed_drives.h"
#include "support/recording_attention.h"
#include "support/recording_shell.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QtTest>

namespace brindle::test {

// A program folder with databases made by our own writer.
inline void writeDefinitions(const TempProgramFolder &folder, int count,
                             const QString &password = QStringLiteral("pelltower9"))
{
    // Each row below must keep to this column order: for i = 1 it is bad1.exe, Bad 1, Trojan,
    // High, A test entry.
    JetTable table{QStringLiteral("Table1"),
                   {QStringLiteral("VirusList"), QStringLiteral("NameOfItem"),
                    QStringLiteral("TypeofFile"), QStringLiteral("Severity"),
                    QStringLiteral("Description")},
                   {}};
    for (int i = 0; i < count; ++i)
        table.rows.append({QStringLiteral("bad%1.exe").arg(i), QStringLiteral("Bad %1").arg(i),
                           QStringLiteral("Trojan"), QStringLiteral("High"),
                           QStringLiteral("A test entry")});
    // A failed write marks the test as failed, but QVERIFY2 returns from this helper only and the
    // caller goes on.
    QString error;
    QVERIFY2(JetWriter::write(folder.filePath(QStringLiteral("DatabaseMain12.mdb")), {table},
                              password, &error),
             qPrintable(error));
}

inline void writeRegistryCodes(const TempProgramFolder &folder, const QStringList &codes,
                               const QString &password = QStringLiteral("pelltower9"))
{
    // An empty list of codes still writes the file, with a table that has no rows.
    JetTable table{QStringLiteral("table1"), {QStringLiteral("regcode")}, {}};
    for (const QString &code : codes)
        table.rows.append({code});
    QString error;
    QVERIFY2(
        JetWriter::write(folder.filePath(QStringLiteral("RegBase.mdb")), {table}, password, &error),
        qPrintable(error));
}

} // namespace brindle::test
