#pragma once

// What a data grid shows: a source of rows with named fields, opened and
// closed by its owner, with three handlers (before open, after open, before
// close) that the owner sets and the grid takes over and chains.
//
// SorgenteQuery is a statement on a connection. Opening it reads no row;
// leggiAltre(n) reads the next n and keeps them packed (a few bytes a value),
// so the first screen of a million-row answer shows at once and memory
// follows what was scrolled to, not the size of the table.
// TabellaMemoria holds its rows in memory, with a record filter and a sort
// on field names.
//
// A grid searches and sorts through the virtual functions below, never by
// the kind of its source: a statement answers by its text (rewritten and
// run again on the server), rows in memory by their record filter and
// their sort. Each source takes the requests it understands and leaves the
// others alone, so the grid can make both.
//
// Failures: apri() and leggiAltre() of a statement throw db::Error with the
// server's message; the source is then closed.

#include "db/Column.h"
#include "db/PackedRows.h"
#include "db/ResultSet.h"
#include "db/ValueText.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vardof::db {
class Attachment;
class Transaction;
class Statement;
} // namespace vardof::db

namespace vardof::grid {

class SorgenteDati : public QObject
{
    Q_OBJECT
public:
    // The kinds the grid knows: 0 a statement it may rewrite, 1 a named table
    // with index definitions, 2 an in-memory table.
    enum Tipo { Query = 0, Tabella = 1, Memoria = 2 };

    using Gestore = std::function<void(SorgenteDati &)>;
    // Set by the owner; a grid bound to the source keeps them and installs
    // its own, which call them first.
    Gestore primaDellApertura;
    Gestore dopoLApertura;
    Gestore primaDellaChiusura;

    explicit SorgenteDati(QObject *parent = nullptr) : QObject(parent) { }
    ~SorgenteDati() override;

    virtual Tipo tipo() const = 0;

    // Runs the before-open handler, opens, runs the after-open handler.
    void apri();
    // Runs the before-close handler when open, then closes.
    void chiudi();
    bool eAperta() const { return m_aperta; }
    // Without handlers: what a grid does while it rewrites the source.
    void chiudiSenzaGestori() noexcept;

    virtual int numeroColonne() const = 0;
    virtual const db::Column &colonna(int i) const = 0;
    // The field's name as the result gives it (the alias).
    QString nomeCampo(int i) const;
    // RELATION.FIELD as the server describes the column; empty for
    // computed columns.
    QString origine(int i) const;
    int indiceCampo(const QString &nome) const; // case-insensitive, -1 when missing

    virtual int righeLette() const = 0;
    // Whether every row of the answer has been read.
    virtual bool tutteLette() const = 0;
    // Reads up to `quante` more rows; how many it added.
    virtual int leggiAltre(int quante) = 0;
    virtual db::FieldValue valore(int riga, int colonna) const = 0;

    // ---- what a grid asks of its source ----------------------------------------
    // Whether the rows stay on the server behind a statement: the grid then
    // searches and sorts by rewriting the statement, and compares values as
    // the column's type. Otherwise every row is here and the grid filters
    // and sorts them in place, comparing their text.
    virtual bool righeSulServer() const { return false; }
    // The statement line by line, where it runs, and the result fields of a
    // text without running it; none of them for rows held here.
    virtual QStringList righeIstruzione() const { return {}; }
    QString testo() const { return righeIstruzione().join(QLatin1Char('\n')); }
    virtual void setTesto(const QString &) { }
    virtual db::Attachment *connessione() const { return nullptr; }
    virtual db::Transaction *transazione() const { return nullptr; }
    virtual std::vector<db::Column> descrivi(const QString &sql) const;
    // A statement is closed, takes `sql` and is opened again: true then
    // (its rows and the view's current cell start over). Rows held here
    // stay as they are: false.
    virtual bool riapriCon(const QString &sql);
    // The record filter and the sort of rows held here; a statement has
    // its search and its order in its text and ignores them.
    using Filtro = std::function<bool(const std::vector<db::FieldValue> &)>;
    virtual void setFiltro(Filtro) { }
    virtual void setFiltroAttivo(bool) { }
    // Sorts on the named fields as a person reads them (core::confrontaValori:
    // texts in Italian order, case and accents aside); an empty list gives
    // the stored order back.
    virtual void ordina(const QStringList &, bool) { }

signals:
    void aperta();
    // Before an opened source closes (the rows still there), then after.
    void inChiusura();
    void chiusa();
    // Rows were added by someone else than the model (leggiTutte of an export).
    void righeAggiunte();

protected:
    virtual void eseguiApertura() = 0;
    virtual void eseguiChiusura() noexcept = 0;

private:
    bool m_aperta = false;
};

class SorgenteQuery : public SorgenteDati
{
    Q_OBJECT
public:
    explicit SorgenteQuery(QObject *parent = nullptr);
    ~SorgenteQuery() override;

    Tipo tipo() const override { return Query; }
    bool righeSulServer() const override { return true; }

    // The statement text, line by line; the grid adds its lines to it.
    QStringList &SQL() { return m_sql; }
    const QStringList &SQL() const { return m_sql; }
    QStringList righeIstruzione() const override { return m_sql; }
    void setTesto(const QString &testo) override { m_sql = testo.split(QLatin1Char('\n')); }
    bool riapriCon(const QString &testo) override;

    void collega(db::Attachment &att, db::Transaction &tra);
    // Values of the ":NAME" parameters of the text, bound at the next
    // opening (never written into the text). Without any the text is sent
    // exactly as written.
    void setParametri(std::vector<std::pair<QString, db::FieldValue>> parametri) { m_parametri = std::move(parametri); }
    const std::vector<std::pair<QString, db::FieldValue>> &parametri() const { return m_parametri; }
    db::Attachment *connessione() const override { return m_att; }
    db::Transaction *transazione() const override { return m_tra; }

    int numeroColonne() const override { return int(m_colonne.size()); }
    const db::Column &colonna(int i) const override { return m_colonne.at(size_t(i)); }
    int righeLette() const override { return m_righe.size(); }
    bool tutteLette() const override { return m_fine; }
    int leggiAltre(int quante) override;
    void leggiTutte();
    db::FieldValue valore(int riga, int colonna) const override;
    size_t byteRighe() const { return m_righe.bytes(); }

    // The result fields of a statement text, without running it.
    std::vector<db::Column> descrivi(const QString &testo) const override;

protected:
    void eseguiApertura() override;
    void eseguiChiusura() noexcept override;

private:
    QStringList m_sql;
    std::vector<std::pair<QString, db::FieldValue>> m_parametri;
    db::Attachment *m_att = nullptr;
    db::Transaction *m_tra = nullptr;
    std::unique_ptr<db::Statement> m_statement;
    db::ResultSet m_cursore;
    std::vector<db::Column> m_colonne;
    db::PackedRows m_righe;
    bool m_fine = true;
};

class TabellaMemoria : public SorgenteDati
{
    Q_OBJECT
public:
    explicit TabellaMemoria(QObject *parent = nullptr);
    Tipo tipo() const override { return Memoria; }

    void setColonne(std::vector<db::Column> colonne);
    void aggiungiRiga(std::vector<db::FieldValue> riga);
    void svuota();

    // A record filter over the stored rows (by their index); applied while on.
    void setFiltro(Filtro filtro) override { m_filtro = std::move(filtro); }
    void setFiltroAttivo(bool attivo) override;
    bool filtroAttivo() const { return m_filtroAttivo; }
    void ordina(const QStringList &campi, bool decrescente) override;

    int numeroColonne() const override { return int(m_colonne.size()); }
    const db::Column &colonna(int i) const override { return m_colonne.at(size_t(i)); }
    int righeLette() const override { return eAperta() ? int(m_vista.size()) : 0; }
    bool tutteLette() const override { return true; }
    int leggiAltre(int) override { return 0; }
    db::FieldValue valore(int riga, int colonna) const override;

protected:
    void eseguiApertura() override;
    void eseguiChiusura() noexcept override;

private:
    void ricostruisci();
    std::vector<db::Column> m_colonne;
    std::vector<std::vector<db::FieldValue>> m_righe;
    std::vector<int> m_vista;
    Filtro m_filtro;
    bool m_filtroAttivo = false;
    QStringList m_ordine;
    bool m_decrescente = false;
};

} // namespace vardof::grid
