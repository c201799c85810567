// SPDX-License-Identifier: MIT
#include "core/ui/uGridMouse.h"

#include "core/ui/grUtils.h"
#include "platform/uStringAlignGrid.h"

#include <QMouseEvent>

namespace {

/// Watches a grid's viewport for the wheel and the presses of InstallGridMouseRules.
class TGridMouseRules : public QObject
{
public:
    explicit TGridMouseRules(TStringAlignGrid* grid) : QObject(grid), m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            const TGridRect selection = m_grid->Selection();
            if (selection.Left < 0 || selection.Top < 0) {
                event->accept(); // handled: a grid without a selection does not scroll
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (!m_grid->indexAt(press->position().toPoint()).isValid()) {
                if (press->button() == Qt::RightButton) {
                    return true; // the popup opens on the selection as it is; the view would clear it
                }
                DeselectGridIfNotEditing(m_grid);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TStringAlignGrid* m_grid;
};

} // namespace

void InstallGridMouseRules(TStringAlignGrid* grid)
{
    new TGridMouseRules(grid);
}
