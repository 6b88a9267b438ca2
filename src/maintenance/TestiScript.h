#pragma once

// The statements of an update script's run, one builder per family, line
// by line. Names are given as they go into the statement (quoted where the
// catalogue has them, see NomiScript); values as the literals the run
// writes (InserimentoValoreSQL), or as the inputs of a block.

#include "maintenance/AnalizzatoreScript.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vardof::maintenance {

// The names of the last check as the statements write them.
struct NomiScript
{
    QString origine;
    QString destinazione;
    QStringList colonne;       // per assignment, in script order: the destination field
    QStringList espressioni;   // per assignment: what the origin statement computes
    QStringList filtriOrigine; // per origin filter, in script order: its field
    QStringList locate;        // the locating fields
    QString campoGenerato;
    QString generatore;
    QStringList ricalcoli; // per recalculation: its field
};

class TestiScript
{
public:
    TestiScript(const ScriptAnalizzato &script, const NomiScript &nomi);

    // The read of the origin: per assignment its expression, named as the
    // destination field; the origin filters as its conditions.
    QStringList origine() const;
    // The lookup of a destination row by its locating fields' literals
    // (NULL is asked with IS NULL).
    QStringList ricerca(const QString &tabella, const QStringList &campi, const QStringList &literals) const;
    QStringList aggiornamento(const QString &tabella, const QStringList &nomi, const QStringList &valori,
                              const QStringList &campi, const QStringList &literals) const;
    QStringList inserimento(const QString &tabella, const QStringList &nomi, const QStringList &valori) const;
    QStringList ricalcolo(const QString &campo, const Ricalcolo &r) const;

    // The block of `righe` rows: per row its lookup, then its update or
    // insert, with the row's values as inputs; per row the code of what it
    // did: 1 updated, 2 added, 3 already present, 0 nothing. Each input is
    // the text the row's literal carries (NULL for the NULL literal),
    // declared as text of `lunghezze[i]` characters of the connection's
    // character set, so that the server converts it to the column's type
    // exactly as it converts the literal. `posizioniLocate` gives per
    // locating field its value's place (-1: none, always NULL).
    QString blocco(int righe, const std::vector<int> &lunghezze, const std::vector<int> &posizioniLocate) const;

    // Block results, per row; a negative one is the error code (negated)
    // of a row another transaction held until the lock time-out ran out.
    static constexpr int kAggiornata = 1;
    static constexpr int kAggiunta = 2;
    static constexpr int kGiaPresente = 3;

private:
    const ScriptAnalizzato &m_script;
    const NomiScript &m_nomi;
};

} // namespace vardof::maintenance
