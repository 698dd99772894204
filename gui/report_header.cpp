/*
 * Paints a list's headings against a private selection model, which is replaced whenever the view
 * hands over another.
 */
#include "gui/report_header.h"

#include <QItemSelectionModel>

namespace lumvar::gui {

ReportHeader::ReportHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // As the table's own heading: sections answer clicks (sorting).
    setSectionsClickable(true);
    setHighlightSections(false);
}

void ReportHeader::setSelectionModel(QItemSelectionModel* selectionModel) {
    QItemSelectionModel* const previous = m_ownSelection;
    m_ownSelection =
        selectionModel == nullptr ? nullptr : new QItemSelectionModel(selectionModel->model(), this);
    QHeaderView::setSelectionModel(m_ownSelection);
    // Freed last, once the base class has switched to the new one; null on the first call.
    delete previous;
}

}  // namespace lumvar::gui
