// The merge into a template against a stand-in soffice (a shell script):
// the profile laid out on a first start, the macro's workbook put at the
// target, the macro's own reason, a start that did nothing tried once
// more, and a LibreOffice stopped by the user killed with its child and
// leaving the target as it was.

#include "OutputDb.h"
#include "support/ProcessoVivo.h"

#include "output/Esportazione.h"
#include "output/UnioneModello.h"
#include "platform/RunFeedback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace vardof::test {
namespace {

// Without a macro to run (a first start) it lays out the profile as
// LibreOffice would and ends. With one it reads the output's URL from the
// control file the macro is given ($uscita, $controllo); `corpo` does the
// rest. Every start adds a line to `avvii`.
void scriviSofficeUnione(const QString &cartella, const QString &avvii, const QString &corpo)
{
    QFile f(cartella + QStringLiteral("/soffice"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\n"
                           "echo x >> '%1'\n"
                           "prof=\"\"; macro=\"\"\n"
                           "for a in \"$@\"; do case \"$a\" in\n"
                           "  -env:UserInstallation=file://*) prof=\"${a#-env:UserInstallation=file://}\";;\n"
                           "  macro:*) macro=\"$a\";;\n"
                           "esac; done\n"
                           "if [ -z \"$macro\" ]; then\n"
                           "  mkdir -p \"$prof/user/basic\" && : > \"$prof/user/basic/script.xlc\"; exit 0\n"
                           "fi\n"
                           "controllo=$(printf '%s' \"$macro\" | sed 's/.*Unisci(\"\\(.*\\)\")/\\1/')\n"
                           "uscita=$(sed -n 3p \"$controllo\"); uscita=\"${uscita#file://}\"\n")
                .arg(avvii)
                .toUtf8()
            + corpo.toUtf8() + '\n');
    f.close();
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
}

struct CasoUnione
{
    const char *nome;
    const char *corpo; // %1: a marker file of the stand-in's own, %2: the pid file of its child
    bool ferma;        // the user stops once the child runs
    bool riuscita;
    const char *detto; // what the feedback was told, empty for nothing
    int avvii;         // starts of soffice, the profile's first included
};

void PrintTo(const CasoUnione &c, std::ostream *os)
{
    *os << c.nome;
}

const CasoUnione kCasi[] = {
    {"riempieIlModello", "printf 'UNITO' > \"$uscita\"", false, true, "", 2},
    {"ragioneDellaMacro", "echo 'Foglio Dati protetto (71)' > \"$controllo.err\"", false, false,
     "Unione con il modello non riuscita:\rFoglio Dati protetto (71)", 2},
    {"primoAvvioSenzaMacroRiprova", "if [ -f '%1' ]; then printf 'UNITO' > \"$uscita\"; else : > '%1'; fi", false, true,
     "", 3},
    {"nessunFileDopoDueAvvii", "exit 0", false, false,
     "Unione con il modello non riuscita:\rnessun file prodotto da LibreOffice", 3},
    {"fermataDallUtente", "printf 'parziale' > \"$uscita\"\nsleep 60 &\necho $! > '%2'\nwait", true, false,
     "Esportazione interrotta: nessun file scritto", 2},
};

class UnioneModello : public OutputDb, public ::testing::WithParamInterface<CasoUnione>
{
protected:
    TempDir m_bin;  // the stand-in soffice and its own files
    TempDir m_temp; // the temporary folder, where our profile goes
};

TEST_P(UnioneModello, theTargetChangesOnlyWithTheMergedSheet)
{
    const CasoUnione &c = GetParam();
    const QString avvii = m_bin.file(QStringLiteral("avvii"));
    const QString figlio = m_bin.file(QStringLiteral("figlio.pid"));
    scriviSofficeUnione(m_bin.path(), avvii,
                        QString::fromUtf8(c.corpo)
                            .replace(QStringLiteral("%1"), m_bin.file(QStringLiteral("primo")))
                            .replace(QStringLiteral("%2"), figlio));
    const QString modello = m_out.file(QStringLiteral("modello.xlsx"));
    const QString target = m_out.file(QStringLiteral("unito.xlsx"));
    for (const auto &[file, testo] : {std::pair{modello, "MODELLO"}, std::pair{target, "PRECEDENTE"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    }
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));

    auto r = risposta(QStringLiteral("ID, NOME"));
    platform::RecordingFeedback fb;
    if (c.ferma)
        fb.interruption = [&] { return QFile::exists(figlio); };
    QElapsedTimer orologio;
    orologio.start();
    const bool ok = output::UnisciConModello(r, fb, modello, target, m_bin.path());
    const qint64 durata = orologio.elapsed();
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);

    QStringList detti;
    for (const auto &q : fb.asked)
        detti << q.text;
    EXPECT_EQ(ok, c.riuscita) << detti.join(u'|').toStdString();
    EXPECT_EQ(detti, *c.detto ? QStringList{QString::fromUtf8(c.detto)} : QStringList{});
    EXPECT_EQ(leggiFile(target), c.riuscita ? QByteArray("UNITO") : QByteArray("PRECEDENTE"));
    EXPECT_EQ(leggiFile(modello), QByteArray("MODELLO"));
    EXPECT_EQ(leggiFile(avvii).count('x'), c.avvii);
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("modello.xlsx"), QStringLiteral("unito.xlsx")}))
        << "the work folder stays behind";
    if (c.ferma) {
        ASSERT_EQ(fb.asked.size(), 1);
        EXPECT_EQ(fb.asked.at(0).kind, platform::Warning);
        EXPECT_GT(fb.keepAlives, 0);
        EXPECT_LT(durata, 20000) << "it waited for the stopped program";
        EXPECT_FALSE(processoVivo(figlio)) << "the child it started goes on";
    }
}

INSTANTIATE_TEST_SUITE_P(Casi, UnioneModello, ::testing::ValuesIn(kCasi),
                         [](const auto &info) { return std::string(info.param.nome); });

} // namespace
} // namespace vardof::test
