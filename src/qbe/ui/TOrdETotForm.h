#pragma once

#include "qbe/Ordinamento.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace vardof::qbe {

class TOrdETotForm : public QDialog
{
    Q_OBJECT
public:
    // `nomi`: the answer's column names; `liste`: what RiempiOrdETot gave.
    TOrdETotForm(const QStringList &nomi, const ListeOrdETot &liste, QWidget *parent = nullptr);

    // The lists and the choice as they stand (after "&Aggiorna": as confirmed).
    ListeOrdETot liste() const;

    // A double click on an entry of `lista` moves it to its companion list.
    void sposta(QListWidget *lista, int riga);

    QListWidget *ListBox1; // Campi disponibili
    QListWidget *ListBox2; // Chiave
    QListWidget *ListBox3; // Campi numerici
    QListWidget *ListBox4; // Campi con totali
    QRadioButton *Crescente;
    QRadioButton *Decrescente;
    QPushButton *ButtonAggiorna;
    QPushButton *ButtonChiudi;

private:
    static std::vector<int> colonne(const QListWidget *lista);
    void riempi(QListWidget *lista, const std::vector<int> &colonne);
    QStringList m_nomi;
};

} // namespace vardof::qbe
