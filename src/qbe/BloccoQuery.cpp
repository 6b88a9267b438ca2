/*
 * Keeps a query's lock in two places together: the code 7 row of the interrogation and the
 * session's lock flag. A key is never stored as typed. CriptaChiave turns it into numbers, which
 * go into the row's Condizione. A typed key is then checked by scrambling it again and comparing
 * the two texts. cambiaBlocco moves between the three states, refusing a missing or invalid key
 * where one is needed, and on success updates the rows and the flag in the same call.
 */
#include "qbe/BloccoQuery.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace vardof::qbe {

namespace {

// Two masks that cover the eight bits between them and share none.
constexpr unsigned char kM1 = 0x5A;
constexpr unsigned char kM2 = 0xA5;
static_assert((kM1 | kM2) == 0xFF && (kM1 & kM2) == 0);

// Takes the bits of a under kM1 and the bits of b under kM2, then inverts all eight, so every
// result is between 0 and 255.
unsigned char mescola(unsigned char a, unsigned char b)
{
    return static_cast<unsigned char>(~((a & kM1) | (b & kM2)));
}

} // namespace

int indiceRigaBlocco(const TabIntTmp &tab)
{
    for (int i = 0; i < tab.size(); ++i)
        if (tab.at(i).Mostra == MostraBlocco)
            return i;
    return -1;
}

StatoBlocco statoBlocco(const TabIntTmp &tab, bool bloccata)
{
    if (!bloccata)
        return StatoBlocco::Nessuno;
    const int i = indiceRigaBlocco(tab);
    return i >= 0 && !tab.at(i).Condizione.isEmpty() ? StatoBlocco::ConChiave : StatoBlocco::Semplice;
}

QString CriptaChiave(const QString &chiave)
{
    const QByteArray k = chiave.toLatin1();
    const int n = int(k.size());
    if (n == 0)
        return QString();
    QStringList numeri;
    auto u = [&k](int i) { return static_cast<unsigned char>(k[i]); };
    // The first number mixes the last character with the first, and each following number mixes a
    // character with its neighbour: n characters give n numbers, so a six-character key gives six.
    numeri << QString::number(mescola(u(n - 1), u(0)));
    for (int i = 0; i + 1 < n; ++i)
        numeri << QString::number(mescola(u(i), u(i + 1)));
    return numeri.join(QLatin1Char(' '));
}

QString controlloChiave(const QString &chiave)
{
    if (chiave.isEmpty())
        return kMsgInserireChiave;
    if (chiave.size() != kLunghezzaChiave)
        return kMsgChiaveSeiCaratteri;
    // The checks run in order and only the first failure is reported; a key is all one character
    // when the count of its first character equals its length.
    if (chiave.count(chiave.at(0)) == chiave.size())
        return kMsgChiaveUguali;
    return QString();
}

bool chiaveValida(const QString &chiave)
{
    return controlloChiave(chiave).isEmpty();
}

bool ValidaChiave(const QString &chiave, const QString &salvata)
{
    // Validity is checked first, so an invalid typed key never matches, whatever the stored text
    // is.
    return chiaveValida(chiave) && CriptaChiave(chiave) == salvata;
}

QString cambiaBlocco(TabIntTmp &tab, SessioneQuery &sessione, StatoBlocco da, StatoBlocco a, const QString &chiave,
                     bool chiaveAccettata)
{
    if (da == a)
        return QString();
    const int riga = indiceRigaBlocco(tab);
    // Rebuilds the rows without the lock rows; with soloConChiave set, only lock rows holding a
    // key are dropped.
    auto togli = [&tab](bool soloConChiave) {
        std::vector<RigaInt> righe;
        for (const RigaInt &r : tab.righe())
            if (!(r.Mostra == MostraBlocco && (!soloConChiave || !r.Condizione.isEmpty())))
                righe.push_back(r);
        tab.setRighe(std::move(righe));
    };

    if (da == StatoBlocco::Nessuno) {
        // A simple lock needs no key and appends its row with an empty Condizione.
        if (a == StatoBlocco::ConChiave && !chiaveValida(chiave))
            return kMsgChiaveNonValida;
        tab.append(kQueryBloccata, MostraBlocco, a == StatoBlocco::ConChiave ? CriptaChiave(chiave) : QString());
        sessione.setBloccata(true);
        return QString();
    }
    if (da == StatoBlocco::Semplice) {
        if (a == StatoBlocco::Nessuno) {
            togli(false);
            sessione.setBloccata(false);
            return QString();
        }
        if (!chiaveValida(chiave))
            return kMsgChiaveNonValida;
        // The existing lock row gets the key; when the row is missing, a new one is appended.
        if (riga >= 0)
            tab.setCondizione(riga, CriptaChiave(chiave));
        else
            tab.append(kQueryBloccata, MostraBlocco, CriptaChiave(chiave));
        sessione.setBloccata(true);
        return QString();
    }
    // A keyed lock only moves once its key has been accepted.
    if (!chiaveAccettata)
        return kMsgChiaveNonValida;
    // The only remaining starting state is ConChiave. Going to Semplice clears the key of the
    // first lock row, and going to Nessuno removes the keyed rows.
    if (a == StatoBlocco::Semplice) {
        if (riga >= 0)
            tab.setCondizione(riga, QString());
        sessione.setBloccata(true);
    } else {
        togli(true);
        sessione.setBloccata(false);
    }
    return QString();
}

} // namespace vardof::qbe
