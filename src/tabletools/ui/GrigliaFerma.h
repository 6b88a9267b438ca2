#pragma once
// While a tool works on the edited table the grid's cursor is closed (the
// tool commits or rolls back the transaction under it): a picture of the
// grid stays in its place meanwhile, so the window behind the tool does not
// go blank, headers included. Removed when it goes out of scope.

class QLabel;
class QTableView;

namespace vardof::tabletools {

class GrigliaFerma
{
public:
    explicit GrigliaFerma(QTableView *griglia);
    ~GrigliaFerma();
    GrigliaFerma(const GrigliaFerma &) = delete;
    GrigliaFerma &operator=(const GrigliaFerma &) = delete;

private:
    QLabel *m_foto = nullptr;
};

} // namespace vardof::tabletools
