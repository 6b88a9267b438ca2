#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vardof::db {
class Attachment;
class Transaction;
} // namespace vardof::db

namespace vardof::entry {

// The table picker: the database's tables that are neither views nor system
// tables, alphabetical. "Apri" or a double click answers 1, "Annulla" 2.
class TListTabForm : public QDialog
{
    Q_OBJECT
public:
    TListTabForm(db::Attachment &database, db::Transaction &transaction, QWidget *parent = nullptr);

    qint16 Risposta = 2;
    QListWidget *ListBox1;
    QPushButton *ButtonApri;
    QPushButton *ButtonAnnulla;

    QString tabellaScelta() const;

    // The seam (platform/Hooks.h) of every window that asks for a table of
    // an archive, replaceable by tests: the chosen table, nullopt on Cancel
    // or with none chosen. The default shows this picker.
    struct SceltaTabella
    {
        using Funzione = std::function<std::optional<QString>(db::Attachment &, db::Transaction &, QWidget *parent)>;
        static Funzione predefinita();
    };

private:
    void ButtonApriClick();
    void ButtonAnnullaClick();
    void ListBox1DblClick(QListWidgetItem *item);
};

} // namespace vardof::entry
