// The query lock: key checks, the scrambled key and every move between
// no lock, a simple lock and a keyed lock.

#include "qbe/BloccoQuery.h"
#include "Righe.h"
#include "platform/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vardof::qbe;
using vardof::test::R;
using vardof::test::righe;
using vardof::test::tabella;

namespace {

// Tests the query lock helpers on fixed data. It checks the key check and the order of its
// messages, the scrambled form of a key, and the lock state read from the flag and the rows. It
// also checks every move between states. TabIntTmp holds the query rows and SessioneQuery holds
// the lock flag. A move through cambiaBlocco must change both of them together or leave both as
// they were.
struct CasoChiave
{
    const char *chiave;
    const QString *messaggio; // nullptr: a good key
};

class ControlloChiave : public ::testing::TestWithParam<CasoChiave>
{ };
// Each key goes through both the message function and the boolean test, so the two must agree: a
// key is valid exactly when no message comes back.
TEST_P(ControlloChiave, refusesInTheDialogsOrder)
{
    const QString m = controlloChiave(QString::fromUtf8(GetParam().chiave));
    EXPECT_EQ(m, GetParam().messaggio ? *GetParam().messaggio : QString());
    EXPECT_EQ(chiaveValida(QString::fromUtf8(GetParam().chiave)), GetParam().messaggio == nullptr);
}
// The cases fix the order of the checks: an empty key first, then the length (five and seven
// characters both fail), then all-equal characters, which also catches six spaces. Mixed letters
// and digits pass.
INSTANTIATE_TEST_SUITE_P(Casi, ControlloChiave,
                         ::testing::Values(CasoChiave{"", &kMsgInserireChiave},
                                           CasoChiave{"ABCDE", &kMsgChiaveSeiCaratteri},
                                           CasoChiave{"ABCDEFG", &kMsgChiaveSeiCaratteri},
                                           CasoChiave{"AAAAAA", &kMsgChiaveUguali},
                                           CasoChiave{"      ", &kMsgChiaveUguali}, CasoChiave{"AAAAAB", nullptr},
                                           CasoChiave{"abc123", nullptr}));

TEST(BloccoQuery, encryptedKey)
{
    // Six numbers, decimal, single spaces, none at the end; each one the
    // complement of bits taken from two neighbouring characters.
    const QString c = CriptaChiave(QStringLiteral("abc123"));
    const QStringList numeri = c.split(QLatin1Char(' '));
    ASSERT_EQ(numeri.size(), 6);
    for (const QString &n : numeri) {
        bool ok = false;
        const int v = n.toInt(&ok);
        EXPECT_TRUE(ok && v >= 0 && v <= 255) << n.toStdString();
        EXPECT_FALSE(n.size() > 1 && n.startsWith(QLatin1Char('0'))) << n.toStdString();
    }
    EXPECT_FALSE(c.endsWith(QLatin1Char(' ')));
    // Equal neighbours give the complement of the character itself.
    EXPECT_EQ(CriptaChiave(QStringLiteral("AAAAAB")).split(QLatin1Char(' ')).at(1), QString::number(255 - 'A'));
    // Changing only the last character, or rotating the key by one place, must change the output,
    // so each character and its position count.
    EXPECT_NE(CriptaChiave(QStringLiteral("abc123")), CriptaChiave(QStringLiteral("abc124")));
    EXPECT_NE(CriptaChiave(QStringLiteral("abc123")), CriptaChiave(QStringLiteral("bc123a")));
    EXPECT_TRUE(ValidaChiave(QStringLiteral("abc123"), c));
    EXPECT_FALSE(ValidaChiave(QStringLiteral("abc124"), c));
    // The comparison is case-sensitive: the upper-case form of a good key fails.
    EXPECT_FALSE(ValidaChiave(QStringLiteral("ABC123"), c));
}

struct CasoStato
{
    const char *nome;
    std::vector<RigaInt> righe;
    bool flag;
    StatoBlocco stato;
};
void PrintTo(const CasoStato &c, std::ostream *os)
{
    *os << c.nome;
}

class Stato : public ::testing::TestWithParam<CasoStato>
{ };
TEST_P(Stato, isWorkedOutFromFlagAndFirstLockRow)
{
    TabIntTmp t;
    t.setRighe(GetParam().righe);
    EXPECT_EQ(statoBlocco(t, GetParam().flag), GetParam().stato);
}
// The flag wins: senzaFlag has a keyed lock row but still reads Nessuno. With the flag set, an
// empty lock-row condition gives Semplice and a non-empty one gives ConChiave.
INSTANTIATE_TEST_SUITE_P(
    Casi, Stato,
    ::testing::Values(
        CasoStato{"senzaFlag", righe({{"A", 1}, {"QUERY BLOCCATA", 7, "1 2"}}), false, StatoBlocco::Nessuno},
        CasoStato{"semplice", righe({{"A", 1}, {"QUERY BLOCCATA", 7}}), true, StatoBlocco::Semplice},
        CasoStato{"conChiave", righe({{"A", 1}, {"QUERY BLOCCATA", 7, "1 2"}, {"QUERY SUCCESSIVA", 4, "3"}}), true,
                  StatoBlocco::ConChiave}),
    [](const auto &info) { return std::string(info.param.nome); });

const QString kChiave = QStringLiteral("abc123");

struct CasoCambio
{
    const char *nome;
    std::vector<RigaInt> prima;
    bool flagPrima;
    StatoBlocco da;
    StatoBlocco a;
    const char *chiave;
    bool accettata;
    const QString *rifiuto;
    std::vector<RigaInt> dopo; // "KEY" stands for the scrambled kChiave
    bool flagDopo;
};
void PrintTo(const CasoCambio &c, std::ostream *os)
{
    *os << c.nome;
}

class Cambio : public ::testing::TestWithParam<CasoCambio>
{ };
TEST_P(Cambio, movesTheLockOrRefuses)
{
    const CasoCambio &c = GetParam();
    // Swaps every "KEY" condition for CriptaChiave(kChiave) in both the starting rows and the
    // expected rows, which relies on the same key always scrambling to the same text.
    auto chiavi = [](std::vector<RigaInt> r) {
        for (RigaInt &x : r)
            if (x.Condizione == QLatin1String("KEY"))
                x.Condizione = CriptaChiave(kChiave);
        return r;
    };
    TabIntTmp t;
    t.setRighe(chiavi(c.prima));
    SessioneQuery s;
    s.setBloccata(c.flagPrima);
    // A refusal must return its message and leave both the rows and the flag untouched; a move
    // that succeeds returns an empty string.
    EXPECT_EQ(cambiaBlocco(t, s, c.da, c.a, QString::fromUtf8(c.chiave), c.accettata),
              c.rifiuto ? *c.rifiuto : QString());
    EXPECT_EQ(t.righe(), chiavi(c.dopo));
    EXPECT_EQ(s.bloccata(), c.flagDopo);
}
// These lists differ only by a final lock row, so adding or removing a lock is checked by
// comparing whole lists.
const auto kLibera = righe({{"A", 1}, {"B", 0}});
const auto kSemplice = righe({{"A", 1}, {"B", 0}, {"QUERY BLOCCATA", 7}});
const auto kConChiave = righe({{"A", 1}, {"B", 0}, {"QUERY BLOCCATA", 7, "KEY"}});
// Here the lock row sits between other rows, so a move must edit it in place and keep the "QUERY
// SUCCESSIVA" row and its condition.
const auto kSempliceConMarcatore = righe({{"A", 1}, {"QUERY BLOCCATA", 7}, {"QUERY SUCCESSIVA", 4, "5"}});
const auto kChiaveConMarcatore = righe({{"A", 1}, {"QUERY BLOCCATA", 7, "KEY"}, {"QUERY SUCCESSIVA", 4, "5"}});
using S = StatoBlocco;
// A move to the same state touches nothing, even with no key. Adding a lock appends the lock row
// and sets the flag; a key is written into that row. A bad key returns kMsgChiaveNonValida, not
// the detailed messages. Leaving a keyed lock rests only on accettata: "abc123" passes when it is
// true and is refused when it is false. Removing the lock row renumbers nothing, so "QUERY
// SUCCESSIVA" keeps number 3.
INSTANTIATE_TEST_SUITE_P(
    Casi, Cambio,
    ::testing::Values(
        CasoCambio{"nessunCambio", kConChiave, true, S::ConChiave, S::ConChiave, "", false, nullptr, kConChiave, true},
        CasoCambio{"mettiSemplice", kLibera, false, S::Nessuno, S::Semplice, "", false, nullptr, kSemplice, true},
        CasoCambio{"mettiConChiave", kLibera, false, S::Nessuno, S::ConChiave, "abc123", false, nullptr, kConChiave,
                   true},
        CasoCambio{"mettiConChiaveCorta", kLibera, false, S::Nessuno, S::ConChiave, "abc12", false,
                   &kMsgChiaveNonValida, kLibera, false},
        CasoCambio{"mettiConChiaveUguale", kLibera, false, S::Nessuno, S::ConChiave, "xxxxxx", false,
                   &kMsgChiaveNonValida, kLibera, false},
        CasoCambio{"togliSemplice", kSemplice, true, S::Semplice, S::Nessuno, "", false, nullptr, kLibera, false},
        CasoCambio{"sempliceAConChiave", kSempliceConMarcatore, true, S::Semplice, S::ConChiave, "abc123", false,
                   nullptr, kChiaveConMarcatore, true},
        CasoCambio{"sempliceAConChiaveCorta", kSemplice, true, S::Semplice, S::ConChiave, "abc12", false,
                   &kMsgChiaveNonValida, kSemplice, true},
        CasoCambio{"conChiaveASempliceAccettata", kChiaveConMarcatore, true, S::ConChiave, S::Semplice, "abc123", true,
                   nullptr, kSempliceConMarcatore, true},
        CasoCambio{"conChiaveASempliceNonAccettata", kConChiave, true, S::ConChiave, S::Semplice, "abc123", false,
                   &kMsgChiaveNonValida, kConChiave, true},
        CasoCambio{"togliConChiaveAccettata",
                   kChiaveConMarcatore,
                   true,
                   S::ConChiave,
                   S::Nessuno,
                   "abc123",
                   true,
                   nullptr,
                   {RigaInt{1, "A", 1, ""}, RigaInt{3, "QUERY SUCCESSIVA", 4, "5"}},
                   false},
        CasoCambio{"togliConChiaveNonAccettata", kConChiave, true, S::ConChiave, S::Nessuno, "", false,
                   &kMsgChiaveNonValida, kConChiave, true}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
