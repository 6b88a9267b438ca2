#pragma once

// The grammar of a stored update script: each line is an assignment
// (CAMPO=ESPRESSIONE or CAMPO='costante'), a directive ((AGGIORNA=SI),
// (AGGIUNGI=SI)), an origin or destination filter (FiltroTab1, FiltroTab2),
// a recalculation (RicalcolaCampoTab2), a secondary locate
// (LocateSecondario) or the generator that fills a field
// (PopolaConGeneratore). The parse builds four small tables; what the
// grammar leaves open (a text too long for its place, a quote without its
// partner, an incomplete filter) is kept as a problem the check refuses.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vardof::maintenance {

struct RigaScript
{
    QChar Tipo; // 'A' assignment, 'D' directive, 'F' filter
    QString Nome;
    QString Valore;
    QString Costante;
    QString InclEscl;        // "I", "E" or empty
    bool haCostante = false; // the line carried a quoted constant (even an empty one)
};

struct CoppiaChiave
{
    QString CampoFDB1; // origin expression assigned to the key
    QString CampoFDB2; // destination key field
};

struct Ricalcolo
{
    QString NomeCampo;
    QString Formula;
    QString Filtro;
};

struct CampoLocate
{
    QString CampoFDB2;
    int Trovato = 0;
};

struct ScriptAnalizzato
{
    std::vector<RigaScript> righe;
    std::vector<CoppiaChiave> chiavi;
    std::vector<Ricalcolo> ricalcoli;
    std::vector<CampoLocate> locate;
    bool locateSecondario = false;
    int numeroAssegnazioni = 0;
    int numeroFiltriOrigine = 0;
    QString campoGenerato;
    QString generatore;

    bool direttiva(const QString &nome) const; // (NOME=SI) present
    bool aggiorna() const { return direttiva(QStringLiteral("AGGIORNA")); }
    bool aggiungi() const { return direttiva(QStringLiteral("AGGIUNGI")); }
    std::vector<const RigaScript *> assegnazioni() const;
    // The fields that find a row's destination row: the secondary locate's
    // when there is one, otherwise the assigned key fields.
    QStringList campiDiRicerca() const;
    // The filters on the origin (FILTROTAB1) or on the destination (FILTROTAB2), in script order.
    std::vector<const RigaScript *> filtri(const QString &nome) const;
};

class AnalizzatoreScript
{
public:
    // `isDestinationKey` tells whether a destination field belongs to the
    // destination's primary key (may be empty: no field does).
    explicit AnalizzatoreScript(std::function<bool(const QString &)> isDestinationKey);

    ScriptAnalizzato analizza(const QStringList &righe);
    // The problems of the last parse, in line order.
    const QStringList &problemi() const { return m_problemi; }

private:
    void riga(const QString &line, ScriptAnalizzato &s);
    RigaScript direttiva(const QString &nome, const QString &upper) const;
    RigaScript filtro(const QString &line, const QString &nome);
    Ricalcolo ricalcolo(const QString &line);
    void locate(const QString &line, const QString &upper, ScriptAnalizzato &s);
    static void generatore(const QString &line, ScriptAnalizzato &s);
    void assegnazione(const QString &line, ScriptAnalizzato &s);
    QString adattato(const QString &text, int size, const QString &problem, const QString &line);

    std::function<bool(const QString &)> m_isDestinationKey;
    QStringList m_problemi;
};

// Parses the script lines (their problems are the check's business).
ScriptAnalizzato analizzaScript(const QStringList &righe, const std::function<bool(const QString &)> &isDestinationKey);

} // namespace vardof::maintenance
