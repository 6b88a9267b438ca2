#pragma once
// The "Note" window of the table editor's "Help": how a server and a
// database are registered in the database server's administration console.
class QWidget;

namespace vardof::tabletools {

// Shows the note, modal over `parent`.
void mostraNoteServer(QWidget *parent);

} // namespace vardof::tabletools
