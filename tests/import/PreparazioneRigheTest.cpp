// The lines of a data file as the passes receive them, without a database:
// what each pass reads from the same line, and the second thread's reading
// against the reading on the caller's thread.

#include "ImportTestSupport.h"

#include "import/PreparazioneRighe.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace vardof::importcsv {
namespace {

// Builds one field description, always with percentuale 5. Only the field given
// RuoloAumentoPercentuale is raised by it: in the first case, PREZZO 10 becomes 10,5.
TCampo campo(int posizione, const char *nome, TipoCampo tipo, RuoloCampo ruolo = RuoloOrdinario)
{
    TCampo c;
    c.percentuale = 5;
    c.posizione = posizione;
    c.nome = QString::fromLatin1(nome);
    c.tipo = tipo;
    c.ruolo = ruolo;
    return c;
}

// ARTICOLI(CODICE, DESCRIZIONE, QTA, PREZZO increased by 5 %), keyed by
// CODICE and QTA.
const QList<TCampo> kColonne{campo(0, "CODICE", TipoTesto), campo(1, "DESCRIZIONE", TipoTesto),
                             campo(2, "QTA", TipoIntero), campo(3, "PREZZO", TipoDecimale, RuoloAumentoPercentuale)};
// The keys reuse the positions and types of CODICE (0) and QTA (2) in kColonne, so a line's keys
// are read from the same columns as its values.
const QList<TCampo> kChiavi{campo(0, "CODICE", TipoTesto), campo(2, "QTA", TipoIntero)};

// Joins the values with '|', writing "<null>" for an empty FieldValue so that a value that failed
// to convert shows up in the expected text.
QString valori(const std::vector<db::FieldValue> &v)
{
    QStringList s;
    for (const db::FieldValue &x : v)
        s << (x ? db::toText(*x) : QStringLiteral("<null>"));
    return s.join(u'|');
}

// A prepared line in one text: its number, what became of it, why, its
// values, its keys (and the keys' fields as read, for the duplicate check).
QString descrivi(const RigaPronta &r)
{
    // Indexed directly by r.stato, so the order of these names must follow the order of the state
    // values of RigaPronta.
    static const char *const stati[] = {"pronta", "rifiutata", "chiave non valida"};
    QString s = QStringLiteral("%1 %2").arg(r.numero).arg(QLatin1String(stati[r.stato]));
    if (!r.motivo.isEmpty())
        s += QStringLiteral(" [") + r.motivo + u']';
    // Values, non-empty messages and keys are printed only for a line in the ready state. A
    // refused line or one with an invalid key shows just its number, state and reason.
    if (r.stato == RigaPronta::Pronta && !r.valori.empty())
        s += QStringLiteral(" valori ") + valori(r.valori);
    for (const QString &m : r.messaggi)
        if (r.stato == RigaPronta::Pronta && !m.isEmpty())
            s += QStringLiteral(" {") + m + u'}';
    // The keys appear only when chiaviValide is set. testiChiave holds the key fields as read, so
    // "3,0" can stand beside the converted key 3.
    if (r.stato == RigaPronta::Pronta && r.chiaviValide)
        s += QStringLiteral(" chiavi ") + valori(r.chiavi) + QStringLiteral(" testi ") + r.testiChiave.join(u'|');
    return s;
}

// One line of the data file fed to one pass. Both riga and atteso go through test::conControlli
// before use, in the written file and in the expected text alike.
struct LetturaCase
{
    const char *nome;
    PreparazioneRighe::Passo passo;
    bool conDuplicati;
    const char *riga;
    const char *atteso;
};

// Gives gtest the case's description for its messages, because the generated test names carry only
// the index.
void PrintTo(const LetturaCase &c, std::ostream *os)
{
    *os << c.nome;
}

class LetturaRiga : public ::testing::TestWithParam<LetturaCase>
{ };

// Writes the single line to a temporary file and reads it with the chosen pass. Every line handed
// to the callback is collected, and the callback returns true so reading never stops early.
TEST_P(LetturaRiga, givesWhatEachPassNeeds)
{
    const LetturaCase &c = GetParam();
    vardof::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("dati.csv"));
    test::scriviFile(file, {test::conControlli(c.riga)});
    TParametriScript p;
    // "||" is the line-break tag. The cases show that the import pass turns it into a line break
    // inside a value, while the duplicate pass keeps it as written.
    p.tagCR = QStringLiteral("||");
    PreparazioneRighe::Opzioni o;
    o.passo = c.passo;
    // chiaviDecidono is set in every case, so a key that fails to convert turns the line into
    // "chiave non valida" instead of a NULL value.
    o.chiaviDecidono = true;
    o.conDuplicati = c.conDuplicati;
    const PreparazioneRighe righe(p, kColonne, kChiavi, o);
    DataFileReader lettore;
    ASSERT_TRUE(lettore.open(file));
    QStringList lette;
    // leggi is expected to return true once the whole file has been read with no stop from the
    // callback.
    EXPECT_TRUE(righe.leggi(lettore, [&](RigaPronta &r) {
        lette << descrivi(r);
        return true;
    }));
    EXPECT_EQ(lette, QStringList{test::conControlli(c.atteso)});
}

using P = PreparazioneRighe::Passo;

// Worked example for case 0: "12,00" is converted to the integer 12, and PREZZO 10 with a 5 %
// increase gives 10,5. In the last import case, "3,0" gives key 3 while its text stays "3,0".
INSTANTIATE_TEST_SUITE_P(
    Cases, LetturaRiga,
    ::testing::Values(
        LetturaCase{"every value converted once, the price increased", P::Import, false, "A1;Vite;12,00;10",
                    "1 pronta valori A1|Vite|12|10,5"},
        LetturaCase{
            "a value that does not convert: NULL and its message", P::Import, false, "A1;Vite;3;dieci",
            "1 pronta valori A1|Vite|3|<null> {Riga 1: valore \"dieci\" non valido per il campo n° 4 (PREZZO)}"},
        LetturaCase{"a key that does not convert skips the line", P::Import, false, "A1;Vite;tre;10",
                    "1 chiave non valida [Riga 1: valore \"tre\" non valido per il campo n° 3 (QTA)]"},
        LetturaCase{"the line-break tag is a new line in the import pass", P::Import, false, "A1;riga||due;3;1",
                    "1 pronta valori A1|riga{0D}{0A}due|3|1,05"},
        LetturaCase{"the tag in a key makes it a key with control characters", P::Import, false, "A||1;x;3;1",
                    "1 chiave non valida [Riga 1: valore \"A\\x0D\\x0A1\" non valido per il campo n° 1 (CODICE)]"},
        LetturaCase{"the duplicate pass reads the tag as written", P::Duplicati, false, "A||1;x;3;1",
                    "1 pronta chiavi A||1|3 testi A||1|3"},
        LetturaCase{"the duplicate pass leaves out a key with control characters", P::Duplicati, false, "A{81};x;3;1",
                    "1 rifiutata"},
        LetturaCase{"the duplicate pass stops at a key that does not convert", P::Duplicati, false, "A1;x;tre;1",
                    "1 chiave non valida [Errore interno durante il controllo dei duplicati, riga 1, campo \"QTA\": "
                    "valore \"tre\" non valido]"},
        LetturaCase{"the import pass keeps the keys for the duplicate check", P::Import, true, "A1;x;3,0;1",
                    "1 pronta valori A1|x|3|1,05 chiavi A1|3 testi A1|3,0"},
        LetturaCase{"control bytes refuse the line in either pass", P::Import, false, "A1;x{02};3;1",
                    "1 rifiutata [Riga 1: la riga contiene caratteri non validi e non è stata acquisita]"}),
    [](const ::testing::TestParamInfo<LetturaCase> &info) { return "case" + std::to_string(info.index); });

// Many batches of the second thread, with lines of every kind among them.
TEST(LetturaSuSecondoFilo, givesTheLinesOfTheCallersThreadInTheirOrder)
{
    // Builds 2000 data lines behind a header, with lines of every kind mixed in.
    vardof::test::TempDir dir;
    const QString file = dir.file(QStringLiteral("dati.csv"));
    QStringList dati{QStringLiteral("CODICE;DESCRIZIONE;QTA;PREZZO")};
    for (int i = 1; i <= 2000; ++i) {
        // Every 97th line gets a QTA that is not a number, so its key is invalid. Every 131st gets
        // a control byte in DESCRIZIONE, and every 53rd gets a price written "1.000".
        const QString qta = i % 97 == 0 ? QStringLiteral("x") : QString::number(i);
        const QString descr = i % 131 == 0 ? QStringLiteral("a\x01b") : QStringLiteral("riga %1").arg(i);
        const QString prezzo = i % 53 == 0 ? QStringLiteral("1.000") : QStringLiteral("%1,5").arg(i);
        dati << QStringLiteral("C%1;%2;%3;%4").arg(i).arg(descr, qta, prezzo);
    }
    test::scriviFile(file, dati);
    PreparazioneRighe::Opzioni o;
    o.chiaviDecidono = true;
    o.conGrezza = true;
    // The header is skipped, so the first line handed over is line number 2. conGrezza makes each
    // line carry its raw text in r.grezza, which is added to the compared text.
    o.saltaPrimaRiga = true;
    const PreparazioneRighe righe(TParametriScript(), kColonne, kChiavi, o);

    // Reads the whole file on the caller's thread or with leggiSuSecondoFilo. The callback asks to
    // stop once fermaDopo lines have been collected. Because the count is at least 1 after each
    // append, fermaDopo 0 never stops.
    const auto leggi = [&](bool secondoFilo, int fermaDopo) {
        DataFileReader lettore;
        EXPECT_TRUE(lettore.open(file));
        QStringList lette;
        const auto consegna = [&](RigaPronta &r) {
            lette << descrivi(r) + u' ' + QString::fromLatin1(r.grezza);
            return lette.size() != fermaDopo;
        };
        const bool finito = secondoFilo ? righe.leggiSuSecondoFilo(lettore, consegna) : righe.leggi(lettore, consegna);
        // Reading must report that it finished exactly when nothing asked it to stop.
        EXPECT_EQ(finito, fermaDopo == 0);
        return lette;
    };
    const QStringList qui = leggi(false, 0);
    // All 2000 lines are handed over, the refused ones and those with invalid keys included.
    ASSERT_EQ(qui.size(), 2000);
    EXPECT_TRUE(qui.first().startsWith(QLatin1String("2 pronta"))) << qui.first().toStdString();
    // The second thread must give the same texts, raw lines included, in the same order as the
    // caller's thread.
    EXPECT_EQ(leggi(true, 0), qui);
    // Stopped in the middle of a batch: nothing after the stop is handed over.
    EXPECT_EQ(leggi(true, 700), qui.mid(0, 700));
}

} // namespace
} // namespace vardof::importcsv
