// The column headings of every list. Sections are never highlighted for the
// selection, so the heading keeps a selection of its own that stays empty:
// Qt's header asks, for each section it paints, whether the view's selection
// holds that whole column, and answers by walking every row; with all of 2
// million links selected, each paint of the headings held the GUI thread for
// about 100 ms.
#pragma once

#include <QHeaderView>

namespace lumvar::gui {

class ReportHeader final : public QHeaderView {
    Q_OBJECT
public:
    explicit ReportHeader(QWidget* parent = nullptr);

    // Takes an empty selection over the same model in place of the view's.
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

private:
    QItemSelectionModel* m_ownSelection = nullptr;
};

}  // namespace lumvar::gui
