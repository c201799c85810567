// SPDX-License-Identifier: MIT
// What a map tab asks of the workbench behind it.
#pragma once

class TfrmGraphTab;

/// \brief The workbench as a map tab sees it: the manager implements it and hands itself to both map tabs
/// through `TfrmDisplayWin::SetMapHost`.
///
/// Contract, per call:
/// - `ClusterByAttribute`(page): the clusters button of page was pressed; page is the items map tab or the
///   respondents map tab of the display window, which tells the side. The manager asks for the attributes,
///   builds the partitions and shows the map with `TfrmGraphTab::ShowClusterPanel`.
/// - `RefreshAttributeTabs`: the enabled flags (a filtering query, Enable All) or the label variable of the
///   subjects changed; the two attribute grids are filled again from the data.
/// - `RefreshMatrixTabs`: the label variable changed; the result grids are filled again (their labels).
/// - `Undo`: the map's undo request (its context menu); the same as Edit/Undo.
/// - `SetDataChanged`(value): the display window's `SetDataChanged`: DataChanged := value, and a true value
///   also clears DataProcessed. A map tab calls it with true after nodes were disabled or deleted and after
///   every query it applied.
/// A page without a host sets the shared flags itself and skips the other calls.
/// The calls run inside the page's own event handlers: they must not free the page.
class IGraphTabHost
{
public:
    virtual ~IGraphTabHost() = default;
    virtual void ClusterByAttribute(TfrmGraphTab* page) = 0;
    virtual void RefreshAttributeTabs() = 0;
    virtual void RefreshMatrixTabs() = 0;
    virtual void Undo() = 0;
    virtual void SetDataChanged(bool value) = 0;
};
