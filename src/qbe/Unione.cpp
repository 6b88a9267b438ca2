/*
 * Builds and removes the blocks of a union over the rows of one interrogation. Adding relabels the
 * first block's shown rows, then appends a separator header with condition kUnione and a copy of
 * the first block up to and including its lock row. Removing deletes the last lock row and every
 * row back to the lock row before it. righeBloccoUnione fills the placeholder headers of a stored
 * block from the first block's headers, matching them by position.
 */
#include "qbe/Unione.h"

#include <vector>

namespace vardof::qbe {

bool fineBloccoAggiunto(const RigaInt &riga)
{
    static const QString marcatori[] = {kUnione, QStringLiteral("AFFIANCA CON BUCHI"),
                                        QStringLiteral("AFFIANCA SENZA BUCHI"), QStringLiteral("APPENDI")};
    if (riga.Mostra != MostraBlocco)
        return false;
    for (const QString &m : marcatori)
        if (riga.Condizione == m)
            return true;
    return false;
}

bool AggiungiUnioneQuery(TabIntTmp &tab, const QString &tabellaSorgente, SessioneQuery &sessione)
{
    bool mostrato = false;
    for (const RigaInt &r : tab.righe())
        mostrato = mostrato || r.Mostra == MostraVisibile;
    if (!mostrato)
        return false;

    // The copy is taken before the relabelling below, so the appended block keeps MostraVisibile
    // rows while the first block's shown rows become MostraVisibileUnione.
    const std::vector<RigaInt> copia = tab.righe();
    for (int i = 0; i < tab.size(); ++i) {
        const int mostra = tab.at(i).Mostra;
        if (mostra == MostraVisibile)
            tab.setMostra(i, MostraVisibileUnione);
        if (mostra == MostraBlocco)
            break;
    }

    // The headers of added tables are copied as they are: every block is a
    // SELECT of its own and needs its own joins.
    tab.append(tabellaSorgente, MostraTestataLeft, kUnione);
    for (const RigaInt &r : copia) {
        if (r.Mostra == MostraBlocco) {
            // The copied lock row gets kUnione as its condition, which is what fineBloccoAggiunto
            // later tests to tell it apart from the first block's end.
            tab.append(r.Nome, r.Mostra, kUnione);
            break;
        }
        tab.append(r.Nome, r.Mostra, r.Condizione);
    }
    sessione.setUnione(true);
    return true;
}

std::vector<RigaInt> righeBloccoUnione(std::vector<RigaInt> blocco, const std::vector<RigaInt> &primoBlocco)
{
    std::vector<const RigaInt *> testate;
    for (const RigaInt &r : primoBlocco)
        if (eTestata(r.Mostra))
            testate.push_back(&r);
    size_t k = 0;
    for (RigaInt &r : blocco) {
        if (!eTestata(r.Mostra))
            continue;
        // k counts every header in the block, placeholder or not, so the second header here takes
        // the name, code and condition of the second header of the first block.
        if (r.Mostra == MostraTestataLeft && r.Nome == kUnione && r.Condizione.isEmpty() && k < testate.size()) {
            r.Nome = testate[k]->Nome;
            r.Mostra = testate[k]->Mostra;
            r.Condizione = testate[k]->Condizione;
        }
        ++k;
    }
    return blocco;
}

void EliminaUltimaQueryAffiancata(TabIntTmp &tab, SessioneQuery &sessione)
{
    std::vector<RigaInt> righe = tab.righe();
    for (int i = int(righe.size()) - 1; i >= 0; --i) {
        if (righe[size_t(i)].Mostra == MostraBlocco) {
            righe.erase(righe.begin() + i);
            break;
        }
    }
    int i = int(righe.size()) - 1;
    while (i >= 0 && righe[size_t(i)].Mostra != MostraBlocco) {
        const RigaInt &r = righe[size_t(i)];
        if (!(r.Mostra == MostraCatena && r.Nome == kQuerySuccessiva))
            righe.erase(righe.begin() + i);
        --i;
    }
    // Example: with two added blocks, removing the second leaves the first added block's lock row
    // (condition kUnione) just above, so the union flag stays set and the code 6 rows are not
    // relabelled.
    const bool resta = i >= 0 && fineBloccoAggiunto(righe[size_t(i)]);
    if (!resta) {
        for (RigaInt &r : righe)
            if (r.Mostra == MostraVisibileUnione)
                r.Mostra = MostraVisibile;
    }
    tab.setRighe(std::move(righe));
    sessione.setUnione(resta);
}

} // namespace vardof::qbe
